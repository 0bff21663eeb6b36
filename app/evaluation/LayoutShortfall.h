// An outside layout that is written after the job's reference chart (DuPont Cromanet CS, Bodoni
// Systems pressSIGN, Mimaki RasterLink, Mimaki Profiling) and was not written for want of it: the
// measurement is kept all the same, and its save tells which file is missing and why.
#pragma once

#include <QString>

struct LayoutShortfall {
    // The layout's file that was not written.
    QString file;
    // The reference chart as the record names it, resolved; empty when it names none.
    QString reference;
    // Why its reader refused it, naming it (and the row and the field where a row is refused); empty
    // when the reference does not exist or none is named, which leaves the layout nothing to write.
    QString refusal;

    // Why the file was not written, in the words that follow "was not written: ".
    QString cause() const;
};
