// One chart definition: the patch grid, the size of the colour-target area and of the page, the
// instrument lines and apertures the printed chart suits, its layout name, the further files that
// belong to it and the save flags a job made from it starts with. Read from a chart definition file
// (XML, one "settings" element whose child elements are the keys, lengths in micrometres); never
// written.
#pragma once

#include "chart/definition/ChartLayoutNames.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QFileInfo;

class Chart {
public:
    Chart() = default;

    // Reads the definition file; false (and a line in the error log) when it cannot be opened or is
    // not well-formed XML. A well-formed file without "settings" keeps the defaults and counts as read.
    bool load(const QFileInfo& file);
    // Stores one key (already in lower case); unknown keys are ignored.
    void readSettings(const QString& key, const QString& value);

    // The path of a file that a definition names (reference, preview, chart files) inside folder.
    // Definitions may come from elsewhere, so only a relative name without ".." that stays inside the
    // folder once cleaned is joined; any other name is refused with an error-log line (empty result).
    // "\" counts as "/". An empty name gives an empty result without a log line.
    static QString fileInFolder(const QString& folder, const QString& name);

    struct Size {
        int x = 0;
        int y = 0;
    };

    int patchesx = 45;
    int patchesy = 33;
    int desiredpatchesx = 0;
    int desiredpatchesy = 0;
    int maxpatchesx = 0;
    int maxpatchesy = 0;
    int numberofpatches = 1485;
    Size targetsize{220, 170}; // mm
    Size pagesize{297, 210};   // mm
    bool autopositioning = true;
    bool deviceqmx = true;
    bool deviceqmxvq = false;
    bool devicepivra = false;
    bool devicenox = false;
    bool devicequillor = false;
    bool usergb = true;
    bool usecmyk = false;
    bool usencolor = false;
    bool aperture2mm = true;
    bool aperture6mm = true;
    bool aperture8mm = true;
    double scalefactor = 0.001;
    int numberofpages = 1;
    double patchmarginx = 0.5; // mm
    double patchmarginy = 0.5;
    double patchsizex = 5.5;
    double patchsizey = 5.5;
    double minpatchsizex = 5.5;
    double minpatchsizey = 5.5;
    QString printermedia;
    QString targetversion;
    QString comment;
    bool manualposqmx = true;
    bool manualpospivra = false;
    bool postscript = false;
    bool showleftheader = true;
    bool showreferencearea = true;
    bool showrightheader = false;
    bool inverthorizontal = false;
    bool invertvertical = false;
    double borderleft = 0;
    double borderright = 0;
    double bordertop = 0;
    double borderbottom = 0;
    bool rowbyrow = true;
    bool fillpage = true;
    QString referencefile;
    QString previewfile;
    bool advancedmode = false;
    bool usereferenceid = false;
    bool usereferencename = false;
    bool random = false;
    bool verificationpatches = false;
    QString file_format = QString::fromLatin1(chartLayoutNames[DefaultChartLayout]);
    bool save_spectral = true;
    bool save_lab = true;
    bool save_xyz = true;
    bool save_density = true;
    bool save_cxf = true;          // not read from the file
    bool cloud_connection = false; // not read from the file
    QStringList filename;
    QString name;     // the file's base name
    QString category; // set by the collection
    QDate date;       // the day the file was last modified
};
