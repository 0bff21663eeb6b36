// The display colour of a reference patch, by the colour data its file holds: device RGB or grey as
// they are, Lab and XYZ through the program's transforms, CMYK through the output profiles, and a mix
// of more channels by one of two rules: the unit's colour commands take CMYK with up to four extra
// channels through the profiles of so many channels and other channel data as a grey of their mean;
// the chart's patch table takes every such mix through the estimate the reference carries.
#pragma once

#include <QColor>
#include <QString>

class ReferenceFile;
class ReferenceFileSet;

// The colour the unit's colour commands send: black when the file holds no colour data; `text`
// (optional) receives the values as a colour text.
QColor referencePatchColor(const ReferenceFile& file, const ReferenceFileSet& patch, QString* text = nullptr);

// The colour and text of a patch cell of the chart's table: CMYK with extra channels and channels
// alone through the reference's Lab-to-spectral estimate (as the unit's commands show them where the
// reference carries none, its data set being unreadable); no colour (invalid) when the file holds no
// colour data.
QColor patchColorAndText(const ReferenceFile& file, const ReferenceFileSet& patch, QString* text);
