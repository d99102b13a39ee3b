#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One run of a console program: the program and its arguments, handed to the system as a list so
// that no file name can change what runs. The text form is only for display and --dry-run.
struct Command {
    QString program;
    QStringList arguments;
    QList<int> pathArguments; // indexes of the path arguments, always quoted in text

    bool isEmpty() const { return program.isEmpty(); }

    // Paths between double quotes, any other argument holding a space quoted too, the rest
    // bare, one space between arguments.
    QString toText() const;

    friend bool operator==(const Command &, const Command &) = default;
};
