/*
 * Reads and writes batch.ini, the key=value file of how batches run. Loading starts from
 * BatchOptions' defaults and lets each valid line override one field, so a partial or damaged file
 * still yields usable options. Saving writes every field, except the naming line, which appears
 * only for source naming.
 */
#include "batchoptions.h"

#include "platform/layout.h"
#include "settings/recordfields.h"

BatchOptions LoadBatchOptions(const QString &path)
{
    BatchOptions options;
    const std::optional<QByteArray> bytes = ReadSettingsFile(path);
    if (!bytes)
        return options;
    for (const auto &[key, text] : KeyValueLines(*bytes)) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // A value that is not an integer is skipped for every key, before the key is looked at.
        if (!ok)
            continue;
        // Lines apply in file order, so a key repeated later wins. A value out of range, such as
        // jobs=17 against a MaxJobs of 16, or afterbatch=4, leaves what was there.
        if (key == "jobs" && value >= 1 && value <= MaxJobs)
            options.jobs = value;
        else if (key == "onepass" && (value == 0 || value == 1))
            options.onePass = value == 1;
        else if (key == "afterbatch" && value >= 0 && value <= int(AfterBatchAction::PowerOff))
            options.afterBatch = AfterBatchAction(value);
        else if (key == "keepdate" && (value == 0 || value == 1))
            options.keepDate = value == 1;
        else if (key == "sourcename" && (value == 0 || value == 1))
            options.naming = value == 1 ? OutputNaming::Source : OutputNaming::Time;
    }
    return options;
}

BatchOptions LoadBatchOptions(const Layout &layout)
{
    return LoadBatchOptions(layout.location(Location::Batch));
}

SaveResult SaveBatchOptions(const BatchOptions &options, const QString &path)
{
    return WriteSettingsFile(
        path,
        "jobs=" + QByteArray::number(options.jobs)
            + "\r\nonepass=" + QByteArray::number(options.onePass ? 1 : 0)
            + "\r\nafterbatch=" + QByteArray::number(int(options.afterBatch))
            + "\r\nkeepdate=" + QByteArray::number(options.keepDate ? 1 : 0) + "\r\n"
            + (options.naming == OutputNaming::Source ? QByteArray("sourcename=1\r\n")
                                                      : QByteArray()));
}
