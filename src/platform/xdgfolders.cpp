#include "xdgfolders.h"

#include <QString>
#include <QtGlobal>

void IgnoreRelativeXdgFolders()
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        // Not QDir::isRelativePath: it takes ":name" for an absolute resource path.
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty() && !value.startsWith(QLatin1Char('/')))
            qunsetenv(name);
    }
}
