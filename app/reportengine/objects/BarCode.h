// A barcode placeholder of the report engine: text, symbology and frame, streamed through its
// properties. It draws no symbology, only "NO_BARCODE".
#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QWidget>

// The only declared property of its own is value; the symbology and frame codes are reached
// through plain accessors, and operator>> carries them in dynamic properties. Painting uses
// neither the value nor the codes.
class BarCode : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue STORED true SCRIPTABLE true DESIGNABLE true)

public:
    // The numbers are read back from streams as plain integers, so changing one changes what
    // stored data means.
    enum FrameTypes { NO_BORDER = 0, BIND = 2, BOX = 4 };
    Q_ENUM(FrameTypes)
    enum BarcodeTypes {
        // The numbering has gaps, so a code cannot be used as an index or checked by range alone.
        CODE11 = 1, C25MATRIX = 2, C25INTER = 3, C25IATA = 4, C25LOGIC = 6, C25IND = 7, CODE39 = 8, EXCODE39 = 9,
        EANX = 13, EAN128 = 16, CODABAR = 18, CODE128 = 20, DPLEIT = 21, DPIDENT = 22, CODE16K = 23, CODE93 = 25,
        FLAT = 28, RSS14 = 29, RSS_LTD = 30, RSS_EXP = 31, TELEPEN = 32, UPCA = 34, UPCE = 37, POSTNET = 40,
        MSI_PLESSEY = 47, FIM = 49, LOGMARS = 50, PHARMA = 51, PZN = 52, PHARMA_TWO = 53, PDF417 = 55,
        PDF417TRUNC = 56, MAXICODE = 57, QRCODE = 58, CODE128B = 60, AUSPOST = 63, AUSREPLY = 66, AUSROUTE = 67,
        AUSREDIRECT = 68, ISBNX = 69, RM4SCC = 70, DATAMATRIX = 71, ITF14 = 72, CODABLOCKF = 74, NVE18 = 75,
        KOREAPOST = 77, RSS14STACK = 79, RSS14STACK_OMNI = 80, RSS_EXPSTACK = 81, PLANET = 82, MICROPDF417 = 84,
        ONECODE = 85, PLESSEY = 86, KIX = 90, AZTEC = 92, DAFT = 93, ITALYPOST = 94, DPD = 96, MICROQR = 97,
        TELEPEN_NUM = 128, CODE32 = 129, EANX_CC = 130, EAN128_CC = 131, RSS14_CC = 132, RSS_LTD_CC = 133,
        RSS_EXP_CC = 134, UPCA_CC = 135, UPCE_CC = 136, RSS14STACK_CC = 137, RSS14_OMNI_CC = 138,
        RSS_EXPSTACK_CC = 139,
    };
    Q_ENUM(BarcodeTypes)

    explicit BarCode(QWidget* parent = nullptr);

    QString value() const { return m_value; }
    int barcodeType() const { return m_barcodeType; }
    int frameType() const { return m_frameType; }
    // Takes any integer unchecked and, unlike setValue(), does not trigger a repaint.
    void setBarcodeType(int type) { m_barcodeType = type; }
    void setFrameType(int type) { m_frameType = type; }

    friend QDataStream& operator<<(QDataStream& stream, const BarCode& barcode);
    // A friend because it assigns the private codes directly.
    friend QDataStream& operator>>(QDataStream& stream, BarCode& barcode);

public slots:
    // Also the WRITE accessor of the value property, so setting that property by name repaints as
    // well.
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value = QStringLiteral("RptEngine");
    // An int rather than the enum, so a code without an enumerator is kept as it was read.
    int m_barcodeType = CODE128;
    int m_frameType = NO_BORDER;
};

Q_DECLARE_METATYPE(BarCode)
