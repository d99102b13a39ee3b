#pragma once

#include <QString>

// Makes the folder (with its parents) and checks that a file can be created in it, as the
// encoders will: empty when it can, else why not (the system's reason, or which part of the path
// is a file). Creating a file is the only test that holds for every user, root included (an
// immutable folder, a read-only mount).
QString MakeWritableFolder(const QString &folder);
