// Why a colour-data file (CGATS or CxF) was refused, said to the user in a sentence naming the
// file, under the headline of the page that tried to load it.
#pragma once

#include "evaluation/core/ReferenceFile.h"

#include <QString>

#include <string>

// The sentence for a refused file, or an empty text when the reader gave no reason. A refused row
// is named by `fault`, the reader's loadFault ("ref.txt, row 1: CMYK_C \"x\" is no number.").
QString colourFileFailure(ReferenceFile::LoadFailure failure, const QString& fileName, const std::string& fault = {});

// The sentence for a file that was read but holds no data row (a picture, a header alone).
QString colourFileWithoutRows(const QString& fileName);

// The warning of a failed load: the headline, and the reason on its own line when there is one.
QString loadFailureMessage(const QString& headline, const QString& reason);
