// The display colour of a reference patch, by the colour data its file holds: device RGB or grey as
// they are, CMYK (with up to four extra channels) through the output profiles, Lab and XYZ through
// the program's transforms, other channel data as a grey of their mean.
#pragma once

#include <QColor>
#include <QString>

class ReferenceFile;
class ReferenceFileSet;

// Black when the file holds no colour data; `text` (optional) receives the values as a colour text.
QColor referencePatchColor(const ReferenceFile& file, const ReferenceFileSet& patch, QString* text = nullptr);
