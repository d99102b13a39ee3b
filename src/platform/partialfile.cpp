#include "partialfile.h"

#include "platform/partialname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Beyond this many leftovers of earlier processes with the same id something else is wrong.
constexpr int MaxVariants = 100;

} // namespace

PartialFile::PartialFile(QString path)
    : m_path(std::move(path))
{
}

PartialFile::~PartialFile()
{
    remove();
}

PartialFile::PartialFile(PartialFile &&other) noexcept
    : m_path(std::exchange(other.m_path, {}))
{
}

PartialFile &PartialFile::operator=(PartialFile &&other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

PartialFile PartialFile::create(const QString &outputPath, qint64 pid, QString *why)
{
    // A name that is taken is a leftover of an earlier process with the same id: never ours to
    // touch, so the next variant is made instead.
    for (int variant = 1; variant <= MaxVariants; ++variant) {
        const QString path = PartialPathFor(outputPath, pid, variant);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return PartialFile(path);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            *why = QStringLiteral("cannot write in %1: %2")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                            file.errorString());
            return {};
        }
    }
    *why = QStringLiteral("cannot write in %1: every partial file name is taken")
               .arg(QDir::toNativeSeparators(QFileInfo(outputPath).absolutePath()));
    return {};
}

PartialFile PartialFile::adopt(const QString &path)
{
    return PartialFile(path);
}

void PartialFile::commit()
{
    m_path.clear();
}

void PartialFile::remove()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}
