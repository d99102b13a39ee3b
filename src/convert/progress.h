#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The most text a parser carries from one chunk to the next. Real progress lines are about a
// hundred characters; a line that never ends is read in parts of this size.
constexpr qsizetype MaxCarriedCharacters = 4096;

// What the progress handlers carry from one chunk to the next.
struct ProgressState {
    QString spinner = QStringLiteral("-");
    int durationSeconds = 0; // length of the current input, 0 while not read
    // The unfinished last line of the text read so far: a field the chunk border cuts in two is
    // read once, when its line is complete. Clear it when a new run starts.
    QString carry;

    friend bool operator==(const ProgressState &, const ProgressState &) = default;
};

// What a chunk shows in the progress area; the window decides how long a bar that is. The
// fraction is always within 0 to 1, whatever the tool printed.
struct ProgressDisplay {
    double fraction = 0; // of the tool's run done, or of the batch when several jobs run
    QString label; // the progress text

    friend bool operator==(const ProgressDisplay &, const ProgressDisplay &) = default;
};

struct ProgressUpdate {
    ProgressState state;
    std::optional<ProgressDisplay> display; // empty when the chunk held no percentage or time
};

// The spinner's next character: - \ | / and round again.
QString NextSpinner(const QString &spinner);

// Both parsers read the lines that the chunk completes (a line ends at CR or LF) and carry the
// unfinished rest in the state, so the result does not depend on where the chunks are cut.

// A chunk of the stage-one tool's output: the percentage in parentheses, "( 5%)" or "(100%)".
ProgressUpdate ParseStageOneChunk(QStringView chunk, ProgressState state);

// A chunk of the stage-two tool's output: "Duration: HH:MM:SS.xx," and "time=<seconds>" (or
// time=HH:MM:SS.xx).
ProgressUpdate ParseStageTwoChunk(QStringView chunk, ProgressState state);
