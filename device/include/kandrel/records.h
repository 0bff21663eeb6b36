/*
 * Stored records of the device library: the patch record ZudiruvData and the
 * caller-owned target record ZudiruvTarget.
 *
 * Both are stored byte for byte in files (native measurement files, SPD files),
 * so offsets, widths and sizes are fixed and little-endian. The member order is
 * chosen so that the natural x86-64 layout equals the Windows x64 layout byte
 * for byte without any packing pragma; every reserved gap is an explicit array.
 * The asserts at the end pin every documented offset.
 *
 * Address slots (8 bytes) hold pointers of the process that wrote the record.
 * A record read back from a file or byte-copied from another record must have
 * its slots cleared before use (see ZudiruvTarget).
 */
#ifndef KANDREL_RECORDS_H
#define KANDREL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Compile-time check usable from C11 and C++. */
#ifndef KANDREL_STATIC_ASSERT
#  ifdef __cplusplus
#    define KANDREL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#  else
#    define KANDREL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#  endif
#endif

/* Anonymous structs are standard C11; in C++ they are a common extension. */
#if defined(__GNUC__) || defined(__clang__)
#  define KANDREL_ANONYMOUS __extension__
#else
#  define KANDREL_ANONYMOUS
#endif

KANDREL_STATIC_ASSERT(sizeof(void *) == 8, "the stored records need 8-byte address slots");

/* ---- Constants ---------------------------------------------------------- */

/* Marker for a value that has not been measured or cannot be computed. */
#define ZUDIRUV_INVALID_VALUE 9999.900390625

#define ZUDIRUV_DATA_SIZE    15120 /* bytes of one ZudiruvData */
#define ZUDIRUV_DATA_DOUBLES 1890  /* ZudiruvData seen as doubles */
#define ZUDIRUV_TARGET_SIZE  20688 /* bytes of one ZudiruvTarget */

#define ZUDIRUV_PIXELS 256 /* sensor pixels per count array */
#define ZUDIRUV_BANDS  80  /* wavelength slots per band array, slot = nm / 10 (0 to 790 nm) */

/* Published spectrum: 380 to 780 nm in 10 nm steps, band slots 38 to 78. */
#define ZUDIRUV_SPECTRUM_FIRST_NM   380
#define ZUDIRUV_SPECTRUM_LAST_NM    780
#define ZUDIRUV_SPECTRUM_STEP_NM    10
#define ZUDIRUV_SPECTRUM_FIRST_BAND 38
#define ZUDIRUV_SPECTRUM_LAST_BAND  78
#define ZUDIRUV_SPECTRUM_COUNT      41

/* Double indexes of ZudiruvData fields (byte offset / 8), for code that reads
 * the record as an array of doubles (ZudiruvData.d). */
#define ZUDIRUV_INDEX_X              0
#define ZUDIRUV_INDEX_Y              1
#define ZUDIRUV_INDEX_Z              2
#define ZUDIRUV_INDEX_L              6
#define ZUDIRUV_INDEX_U              7
#define ZUDIRUV_INDEX_V              8
#define ZUDIRUV_INDEX_A              9
#define ZUDIRUV_INDEX_B              10
#define ZUDIRUV_INDEX_C              11
#define ZUDIRUV_INDEX_H              12
#define ZUDIRUV_INDEX_REF_FIRST      13 /* reference X; the reference block mirrors indexes 0 to 10 */
#define ZUDIRUV_INDEX_REF_L          19
#define ZUDIRUV_INDEX_REF_A          22
#define ZUDIRUV_INDEX_REF_B          23
#define ZUDIRUV_INDEX_DELTA_E        24
#define ZUDIRUV_INDEX_MARKER         25 /* preset to ZUDIRUV_INVALID_VALUE */
#define ZUDIRUV_INDEX_DENSITY_A      26
#define ZUDIRUV_INDEX_DENSITY_M      29
#define ZUDIRUV_INDEX_DENSITY_T      32
#define ZUDIRUV_INDEX_DENSITY_VIS    35
#define ZUDIRUV_INDEX_DENSITY_BLUE   36 /* two blue-region densities, 36 and 37 */
#define ZUDIRUV_INDEX_SPECTRUM       372 /* 41 values, 372 to 412 */
#define ZUDIRUV_INDEX_WHITE_10NM     452 /* 41 values, 452 to 492 */
#define ZUDIRUV_INDEX_SLOPE_FACTOR   723
#define ZUDIRUV_INDEX_DENSITY_E      980
#define ZUDIRUV_INDEX_DENSITY_I      1886

/* Words of the M2 count array that carry the multi-condition block info. */
#define ZUDIRUV_M2_INDEX_PIXEL_RANGE 9  /* first pixel * 256 + end pixel of the M2 exposure */
#define ZUDIRUV_M2_INDEX_FACTOR      10 /* multi-condition factor * 1000, truncated */

/* Text capacities of ZudiruvTarget (NUL included). */
#define ZUDIRUV_PATH_LEN        300
#define ZUDIRUV_QR_TEXT_LEN     4300
#define ZUDIRUV_IMAGE_QR_LEN    4298
#define ZUDIRUV_IMAGE_SECTION_SIZE 1000
#define ZUDIRUV_IMAGE_BLOCK_SIZE   2024 /* Image_Section with the reserved bytes after it */

/* ---- ZudiruvData: one patch record, 15,120 bytes ------------------------ */

typedef union ZudiruvData {
    double d[ZUDIRUV_DATA_DOUBLES]; /* the record as doubles; see ZUDIRUV_INDEX_* */
    KANDREL_ANONYMOUS struct {
        /* Colour values (indexes 0 to 12). */
        double XYZ[3];   /*    0  X, Y, Z */
        double xyz[3];   /*   24  chromaticity x, y, z */
        double Lab_L;    /*   48  L* */
        double Luv_u;    /*   56  u* */
        double Luv_v;    /*   64  v* */
        double Lab_a;    /*   72  a* */
        double Lab_b;    /*   80  b* */
        double LCh_C;    /*   88  C*ab */
        double LCh_h;    /*   96  hue angle, degrees 0 to 360 */
        /* The same eleven values of the reference (indexes 13 to 23). */
        double Ref_XYZ[3]; /* 104 */
        double Ref_xyz[3]; /* 128 */
        double Ref_L;      /* 152 */
        double Ref_u;      /* 160 */
        double Ref_v;      /* 168 */
        double Ref_a;      /* 176 */
        double Ref_b;      /* 184 */
        double Delta_E;    /* 192  dE*ab to the reference */
        double Marker;     /* 200  preset to ZUDIRUV_INVALID_VALUE */
        /* Densities: red, green, blue filter each. */
        double Density_A[3];         /* 208  Status A */
        double Density_M[3];         /* 232  Status M */
        double Density_T[3];         /* 256  Status T */
        double Density_Vis;          /* 280  visual density */
        double Density_Blue_Region[2]; /* 288 */
        /* Sensor counts and per-wavelength arrays. */
        uint32_t Dark_Corrected_Counts[ZUDIRUV_PIXELS]; /* 304 */
        uint32_t Raw_Counts[ZUDIRUV_PIXELS];            /* 1328 */
        KANDREL_ANONYMOUS union {                       /* 2352 */
            int32_t Resampled_Counts[ZUDIRUV_BANDS];    /* resampled counts per band slot */
            KANDREL_ANONYMOUS struct {
                int32_t Resampled_Counts_Below_[ZUDIRUV_SPECTRUM_FIRST_BAND];
                int32_t Counts_10nm[ZUDIRUV_SPECTRUM_COUNT]; /* 2504  380 to 780 nm */
                int32_t Resampled_Counts_Above_[1];
            };
        };
        KANDREL_ANONYMOUS union {                       /* 2672 */
            double Bands[ZUDIRUV_BANDS];                /* signal, then reflectance or transmittance */
            KANDREL_ANONYMOUS struct {
                double Bands_Below_[ZUDIRUV_SPECTRUM_FIRST_BAND];
                double Spectrum[ZUDIRUV_SPECTRUM_COUNT]; /* 2976  380 to 780 nm, factors */
                double Bands_Above_[1];
            };
        };
        KANDREL_ANONYMOUS union {                       /* 3312 */
            double White_Signal[ZUDIRUV_BANDS];         /* 32767.0 each after session start */
            KANDREL_ANONYMOUS struct {
                double White_Signal_Below_[ZUDIRUV_SPECTRUM_FIRST_BAND];
                double White_10nm[ZUDIRUV_SPECTRUM_COUNT]; /* 3616  380 to 780 nm */
                double White_Signal_Above_[1];
            };
        };
        double White_Standard[ZUDIRUV_BANDS];          /* 3952  reflectance of the white standard */
        uint8_t Reserved_4592[160];                     /* 4592 */
        uint32_t Dark_Counts[ZUDIRUV_PIXELS];           /* 4752 */
        KANDREL_ANONYMOUS union {                       /* 5776 */
            uint32_t Integration_Time;                  /* units of instrument parameter 1 */
            int32_t Measured;                           /* non-zero: the record holds a measurement */
        };
        uint8_t Reserved_5780[4];                       /* 5780 */
        double Slope_Factor;                            /* 5784  1.0 by default */
        uint32_t Dark_Counts_10x[ZUDIRUV_PIXELS];       /* 5792  dark counts at ten times the integration time */
        uint32_t White_Counts[ZUDIRUV_PIXELS];          /* 6816  white raw minus dark */
        double Density_E[3];                            /* 7840  Status E */
        int32_t Colour_Temperature;                     /* 7864 */
        int32_t Counts_Condition;                       /* 7868  condition held by raw/white counts, 0..3, -1 none */
        char Sample_Name[20];                           /* 7872  the patch's own name */
        int32_t Measure_Time;                           /* 7892  seconds since 1970-01-01, negative: none */
        /* Table position at which a spot patch was measured, 0 = none. These
         * two words are the eight bytes after Measure_Time that a session
         * start clears together with Sample_Name. */
        int32_t Position_X;                             /* 7896 */
        int32_t Position_Y;                             /* 7900 */
        int32_t Command_Integration_Time;               /* 7904  for "TIT=" and "RIT=" */
        int32_t Integration_Time_Companion;             /* 7908  from the integration-time reply, 1 by default */
        int32_t Multi_Condition;                        /* 7912  1: record holds a multi-condition measurement */
        uint32_t M0_Counts[ZUDIRUV_PIXELS];             /* 7916 */
        uint32_t M1_Counts[ZUDIRUV_PIXELS];             /* 8940 */
        KANDREL_ANONYMOUS union {                       /* 9964 */
            uint32_t M2_Counts[ZUDIRUV_PIXELS];
            KANDREL_ANONYMOUS struct {                  /* block info written inside the M2 array */
                uint32_t M2_Counts_Head_[ZUDIRUV_M2_INDEX_PIXEL_RANGE];
                int32_t M2_Pixel_Range;                 /* 10000  first pixel * 256 + end pixel */
                int32_t M2_Factor_x1000;                /* 10004 */
            };
        };
        uint32_t White_Counts_M0[ZUDIRUV_PIXELS];       /* 10988 */
        uint32_t White_Counts_M1[ZUDIRUV_PIXELS];       /* 12012 */
        uint32_t White_Counts_M2[ZUDIRUV_PIXELS];       /* 13036 */
        int32_t Second_Exposure;                        /* 14060  1 while the ten-times exposure runs */
        uint32_t First_Exposure_Raw_Counts[ZUDIRUV_PIXELS]; /* 14064 */
        double Density_I[3];                            /* 15088  Status I */
        int32_t White_Calibrated;                       /* 15112  1 after a successful white calibration */
        uint8_t Reserved_15116[4];                      /* 15116 */
    };
} ZudiruvData;

/* ---- ZudiruvTarget: the caller-owned target record, 20,688 bytes ------- */

/* The camera image of a target and how it maps to the table (one block of
 * ZUDIRUV_IMAGE_BLOCK_SIZE bytes inside ZudiruvTarget). Matrices are row-major;
 * affineTrans maps image pixels to table units. Texts are UTF-8, "/" separated. */
#define ZUDIRUV_IMAGE_FOLDER_LEN 260
#define ZUDIRUV_IMAGE_NAME_LEN   256
#define ZUDIRUV_CALIBRATION_TEXT_LEN 1028 /* the rest of the block */

typedef struct ZudiruvImageSection {
    int32_t imageMode;            /*    0  0 none, 1 with perspective data, 2 without */
    uint8_t reserved_4[4];        /*    4 */
    double perspectiveTrans[9];   /*    8  00 01 02 10 11 12 20 21 22 */
    double affineTrans[6];        /*   80  00 01 02 10 11 12 */
    double resolution;            /*  128  mm per pixel */
    uint32_t imageWidth;          /*  136  pixels (mode 1 only) */
    uint32_t imageHeight;         /*  140 */
    float frameCorners[8];        /*  144  x0 y0 .. x3 y3 pixels, -1.0 unknown */
    char inputFolder[ZUDIRUV_IMAGE_FOLDER_LEN];          /*  176 */
    char imageFileName[ZUDIRUV_IMAGE_NAME_LEN];          /*  436  empty: no image */
    char identificationFolder[ZUDIRUV_IMAGE_FOLDER_LEN]; /*  692 */
    int32_t calibrationStatus;    /*  952  "CP=" values 1 to 3 */
    int32_t calibrationValue;     /*  956 */
    int32_t calibrationCode;      /*  960 */
    float calibrationPoints[8];   /*  964  table markers x0 y0 .. x3 y3 pixels */
    char calibrationText[ZUDIRUV_CALIBRATION_TEXT_LEN]; /* 996 */
} ZudiruvImageSection;

/* One element of the recognised patch list: a patch centre in table units. */
typedef struct ZudiruvPatchPosition {
    int32_t x;
    int32_t y;
} ZudiruvPatchPosition;

/*
 * Patch addressing: Row_Table has Patches_Y * Number_of_Pages entries; row r
 * (0-based) of page p (1-based) is entry r + (p - 1) * Patches_Y and points to
 * Patches_X consecutive ZudiruvData records.
 *
 * A byte copy shares rows and heap with its source: clear Row_Table, Heap,
 * Patch_Positions and Positions_Valid in the copy before using it.
 */
typedef struct ZudiruvTarget {
    int32_t Corner_X[4];                  /*     0  corners P0..P3, table units */
    int32_t Corner_Y[4];                  /*    16  P3 = P2 - P1 + P0 */
    int32_t Patches_X;                    /*    32  columns */
    int32_t Patches_Y;                    /*    36  rows per page */
    int32_t Number_of_Patches;            /*    40 */
    int32_t Number_of_Pages;              /*    44 */
    int32_t Current_Page;                 /*    48  1-based */
    uint8_t Reserved_52[4];               /*    52 */
    double Target_Size_X;                 /*    56  mm */
    double Target_Size_Y;                 /*    64  mm */
    int32_t Density;                      /*    72  0 A, 1 M, 2 T, 3 E, 4 I */
    char File_Format[300];                /*    76 */
    int32_t Use_AutoPositioning;          /*   376 */
    int32_t Use_AutoRecognition;          /*   380 */
    int32_t Fast_Measuring_Mode;          /*   384 */
    char Output_File_Name[512];           /*   388 */
    int32_t Pos_Number;                   /*   900 */
    int32_t Save_Spectral;                /*   904 */
    int32_t Save_Lab;                     /*   908 */
    int32_t Save_XYZ;                     /*   912 */
    int32_t Save_Density;                 /*   916 */
    int32_t Save_CxF;                     /*   920 */
    uint8_t Reserved_924[4];              /*   924 */
    ZudiruvData **Row_Table;              /*   928  slot: row buffers */
    char Originator_Line[300];            /*   936  CGATS ORIGINATOR line, CR LF included */
    char Output_File_Name_Ext[30];        /*  1236 */
    char Last_Storage_Path[514];          /*  1266 */
    int32_t Illuminant;                   /*  1780  0 A, 1 C, 2 D65, 3 D50, 4 D55 */
    int32_t Observer;                     /*  1784  0 two degrees, 1 ten degrees */
    int32_t AutoPositioning_Mode;         /*  1788 */
    int32_t Target_Header_Size;           /*  1792 */
    uint8_t Reserved_1796[4];             /*  1796 */
    double Target_Border_Size_X;          /*  1800 */
    double Target_Border_Size_Y;          /*  1808 */
    double Target_Border_Distance_X;      /*  1816 */
    double Target_Border_Distance_Y;      /*  1824 */
    void *Heap;                           /*  1832  slot: private heap of the rows */
    int32_t Alloc_Columns;                /*  1840 */
    int32_t Alloc_Rows;                   /*  1844 */
    int32_t Alloc_Pages;                  /*  1848 */
    int32_t Alloc_Patches;                /*  1852  product of the three; proves them valid */
    char Log_File_Name[300];              /*  1856 */
    char Reference_File_Name[300];        /*  2156 */
    char Profile_File_Name[300];          /*  2456 */
    int32_t Run_Profiler;                 /*  2756 */
    int32_t Cloud_Connection;             /*  2760 */
    int32_t Line_Order_Natural;           /*  2764 */
    char Target_Image_Preview[300];       /*  2768 */
    int32_t Spot_Measurement;             /*  3068 */
    int32_t Display_Values;               /*  3072 */
    int32_t LaserPointer;                 /*  3076 */
    int32_t Line_Statistics[7];           /*  3080  kept by the line-measuring drivers */
    int32_t Save_Debug;                   /*  3108 */
    int32_t Number_of_Measurements_per_Patch_x;   /* 3112 */
    int32_t Distance_of_Measurements_per_Patch_x; /* 3116  tenths of a millimetre */
    int32_t Average_Method;               /*  3120 */
    int32_t Calibration_Mode;             /*  3124 */
    int32_t Calibration_Frequency;        /*  3128 */
    int32_t Measuring_Aperture;           /*  3132 */
    double Aperture_mm;                   /*  3136 */
    char Instrument_Info[500];            /*  3144 */
    char Info_0[500];                     /*  3644 */
    char Job_Text[3000];                  /*  4144 */
    uint8_t Reserved_7144[8];             /*  7144 */
    int32_t Hexagon_Patch;                /*  7152 */
    int32_t Number_of_Measurements_per_Patch_y;   /* 7156 */
    int32_t Distance_of_Measurements_per_Patch_y; /* 7160 */
    int32_t Spot_Measurement_Mode;        /*  7164 */
    int32_t Job_protection;               /*  7168 */
    int32_t Current_Row;                  /*  7172 */
    int32_t Quality_Control;              /*  7176 */
    char Control_Reference_File[300];     /*  7180 */
    char Control_Settings_File[300];      /*  7480 */
    int32_t Measurement_Condition;        /*  7780 */
    int32_t densityHalfStep;              /*  7784  once reserved: 1 when the instrument found a
                                           * density strip's edges half a patch off, which also
                                           * turns the strip's measuring direction */
    char Created_Text[100];               /*  7788 */
    char Temperature_Text[30];            /*  7888 */
    char Humidity_Text[30];               /*  7918 */
    int32_t CF_Option;                    /*  7948 */
    int32_t Continuous_Measurement_Mode;  /*  7952 */
    int32_t Continuous_Measurement_Delay; /*  7956 */
    int32_t Save_Continuous_Measurement;  /*  7960 */
    int32_t Reference_Patch;              /*  7964  -1 none */
    int32_t Translucency_Mode;            /*  7968 */
    int32_t Translucency_IntTime;         /*  7972 */
    int32_t Named_Samples;                /*  7976 */
    int32_t Positions_Valid;              /*  7980 */
    ZudiruvPatchPosition *Patch_Positions; /* 7984  slot: recognised patch list */
    int32_t Patch_Position_Count;         /*  7992 */
    char Autopos_Result_Text[300];        /*  7996 */
    int32_t Autopos_Result_Code;          /*  8296 */
    uint8_t Reserved_8300[4];             /*  8300 */
    double Patch_Size_X_mm;               /*  8304 */
    double Patch_Size_Y_mm;               /*  8312 */
    double Separator_Size_X_mm;           /*  8320 */
    double Separator_Size_Y_mm;           /*  8328 */
    char Job_Name[256];                   /*  8336 */
    int32_t Reflection;                   /*  8592  1 reflection, 0 transmission */
    int32_t Continuous_Measurement_Page;  /*  8596 */
    int32_t Target_Type;                  /*  8600 */
    int32_t Zudiruv_xy_version;           /*  8604 */
    int32_t Three_Conditions;             /*  8608  patches hold M0, M1 and M2 data */
    char Created_Iso[26];                 /*  8612 */
    char Image_QR_Text[ZUDIRUV_IMAGE_QR_LEN]; /* 8638 */
    int32_t Use_AutoPositioning_Lines;    /* 12936 */
    uint8_t Reserved_12940[4];            /* 12940 */
    /* The camera image section: typed as ImageSection, stored as the bytes of
     * Image_Section and the reserved block after it. */
    KANDREL_ANONYMOUS union {
        ZudiruvImageSection ImageSection; /* 12944  2,024 bytes */
        KANDREL_ANONYMOUS struct {
            uint8_t Image_Section[ZUDIRUV_IMAGE_SECTION_SIZE]; /* 12944 */
            uint8_t Reserved_13944[1024];     /* 13944 */
        };
    };
    char Ignore_TargetLines[300];         /* 14968 */
    int32_t Use_QrCode;                   /* 15268 */
    char QR_Code_Text[ZUDIRUV_QR_TEXT_LEN]; /* 15272 */
    int32_t AutoposLinesInverted;         /* 19572 */
    char CustomTextInOutputFile[300];     /* 19576 */
    int32_t Transmission_Workflow;        /* 19876 */
    char Light_Box_Illumination[400];     /* 19880 */
    char Substrate_Zudiruv[400];          /* 20280 */
    int32_t Patch_Size_Warning;           /* 20680 */
    uint8_t Reserved_20684[4];            /* 20684 */
} ZudiruvTarget;

/* ---- Layout checks ------------------------------------------------------ */

#define KANDREL_RECORD_OFFSET(type, field, offset) \
    KANDREL_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " must be at byte " #offset)

KANDREL_STATIC_ASSERT(sizeof(ZudiruvData) == ZUDIRUV_DATA_SIZE, "ZudiruvData must be 15120 bytes");
KANDREL_STATIC_ASSERT(sizeof(ZudiruvData) == ZUDIRUV_DATA_DOUBLES * sizeof(double), "ZudiruvData must be 1890 doubles");
KANDREL_STATIC_ASSERT(sizeof(ZudiruvTarget) == ZUDIRUV_TARGET_SIZE, "ZudiruvTarget must be 20688 bytes");
KANDREL_STATIC_ASSERT(sizeof(ZudiruvPatchPosition) == 8, "a patch position is two int32");

KANDREL_STATIC_ASSERT(sizeof(ZudiruvImageSection) == ZUDIRUV_IMAGE_BLOCK_SIZE, "the image section fills its block");
KANDREL_RECORD_OFFSET(ZudiruvImageSection, imageMode, 0);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, perspectiveTrans, 8);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, affineTrans, 80);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, resolution, 128);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, imageWidth, 136);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, imageHeight, 140);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, frameCorners, 144);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, inputFolder, 176);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, imageFileName, 436);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, identificationFolder, 692);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, calibrationStatus, 952);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, calibrationValue, 956);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, calibrationCode, 960);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, calibrationPoints, 964);
KANDREL_RECORD_OFFSET(ZudiruvImageSection, calibrationText, 996);

KANDREL_RECORD_OFFSET(ZudiruvData, XYZ, 0);
KANDREL_RECORD_OFFSET(ZudiruvData, xyz, 24);
KANDREL_RECORD_OFFSET(ZudiruvData, Lab_L, 48);
KANDREL_RECORD_OFFSET(ZudiruvData, Luv_u, 56);
KANDREL_RECORD_OFFSET(ZudiruvData, Luv_v, 64);
KANDREL_RECORD_OFFSET(ZudiruvData, Lab_a, 72);
KANDREL_RECORD_OFFSET(ZudiruvData, Lab_b, 80);
KANDREL_RECORD_OFFSET(ZudiruvData, LCh_C, 88);
KANDREL_RECORD_OFFSET(ZudiruvData, LCh_h, 96);
KANDREL_RECORD_OFFSET(ZudiruvData, Ref_XYZ, 104);
KANDREL_RECORD_OFFSET(ZudiruvData, Ref_L, 152);
KANDREL_RECORD_OFFSET(ZudiruvData, Ref_a, 176);
KANDREL_RECORD_OFFSET(ZudiruvData, Ref_b, 184);
KANDREL_RECORD_OFFSET(ZudiruvData, Delta_E, 192);
KANDREL_RECORD_OFFSET(ZudiruvData, Marker, 200);
KANDREL_RECORD_OFFSET(ZudiruvData, Density_A, 208);
KANDREL_RECORD_OFFSET(ZudiruvData, Density_M, 232);
KANDREL_RECORD_OFFSET(ZudiruvData, Density_T, 256);
KANDREL_RECORD_OFFSET(ZudiruvData, Density_Vis, 280);
KANDREL_RECORD_OFFSET(ZudiruvData, Density_Blue_Region, 288);
KANDREL_RECORD_OFFSET(ZudiruvData, Dark_Corrected_Counts, 304);
KANDREL_RECORD_OFFSET(ZudiruvData, Raw_Counts, 1328);
KANDREL_RECORD_OFFSET(ZudiruvData, Resampled_Counts, 2352);
KANDREL_RECORD_OFFSET(ZudiruvData, Counts_10nm, 2504);
KANDREL_RECORD_OFFSET(ZudiruvData, Bands, 2672);
KANDREL_RECORD_OFFSET(ZudiruvData, Spectrum, 2976);
KANDREL_RECORD_OFFSET(ZudiruvData, White_Signal, 3312);
KANDREL_RECORD_OFFSET(ZudiruvData, White_10nm, 3616);
KANDREL_RECORD_OFFSET(ZudiruvData, White_Standard, 3952);
KANDREL_RECORD_OFFSET(ZudiruvData, Dark_Counts, 4752);
KANDREL_RECORD_OFFSET(ZudiruvData, Integration_Time, 5776);
KANDREL_RECORD_OFFSET(ZudiruvData, Measured, 5776);
KANDREL_RECORD_OFFSET(ZudiruvData, Slope_Factor, 5784);
KANDREL_RECORD_OFFSET(ZudiruvData, Dark_Counts_10x, 5792);
KANDREL_RECORD_OFFSET(ZudiruvData, White_Counts, 6816);
KANDREL_RECORD_OFFSET(ZudiruvData, Density_E, 7840);
KANDREL_RECORD_OFFSET(ZudiruvData, Colour_Temperature, 7864);
KANDREL_RECORD_OFFSET(ZudiruvData, Counts_Condition, 7868);
KANDREL_RECORD_OFFSET(ZudiruvData, Sample_Name, 7872);
KANDREL_RECORD_OFFSET(ZudiruvData, Measure_Time, 7892);
KANDREL_RECORD_OFFSET(ZudiruvData, Position_X, 7896);
KANDREL_RECORD_OFFSET(ZudiruvData, Position_Y, 7900);
KANDREL_RECORD_OFFSET(ZudiruvData, Command_Integration_Time, 7904);
KANDREL_RECORD_OFFSET(ZudiruvData, Integration_Time_Companion, 7908);
KANDREL_RECORD_OFFSET(ZudiruvData, Multi_Condition, 7912);
KANDREL_RECORD_OFFSET(ZudiruvData, M0_Counts, 7916);
KANDREL_RECORD_OFFSET(ZudiruvData, M1_Counts, 8940);
KANDREL_RECORD_OFFSET(ZudiruvData, M2_Counts, 9964);
KANDREL_RECORD_OFFSET(ZudiruvData, M2_Pixel_Range, 10000);
KANDREL_RECORD_OFFSET(ZudiruvData, M2_Factor_x1000, 10004);
KANDREL_RECORD_OFFSET(ZudiruvData, White_Counts_M0, 10988);
KANDREL_RECORD_OFFSET(ZudiruvData, White_Counts_M1, 12012);
KANDREL_RECORD_OFFSET(ZudiruvData, White_Counts_M2, 13036);
KANDREL_RECORD_OFFSET(ZudiruvData, Second_Exposure, 14060);
KANDREL_RECORD_OFFSET(ZudiruvData, First_Exposure_Raw_Counts, 14064);
KANDREL_RECORD_OFFSET(ZudiruvData, Density_I, 15088);
KANDREL_RECORD_OFFSET(ZudiruvData, White_Calibrated, 15112);

/* Double indexes agree with the named fields. */
KANDREL_STATIC_ASSERT(ZUDIRUV_INDEX_REF_L * 8 == 152 && ZUDIRUV_INDEX_DELTA_E * 8 == 192, "reference indexes");
KANDREL_STATIC_ASSERT(ZUDIRUV_INDEX_SPECTRUM * 8 == 2976, "spectrum index");
KANDREL_STATIC_ASSERT(ZUDIRUV_INDEX_WHITE_10NM * 8 == 3616, "white index");
KANDREL_STATIC_ASSERT(ZUDIRUV_INDEX_SLOPE_FACTOR * 8 == 5784, "slope factor index");
KANDREL_STATIC_ASSERT(ZUDIRUV_INDEX_DENSITY_E * 8 == 7840 && ZUDIRUV_INDEX_DENSITY_I * 8 == 15088, "density indexes");
KANDREL_STATIC_ASSERT(ZUDIRUV_SPECTRUM_FIRST_BAND + ZUDIRUV_SPECTRUM_COUNT - 1 == ZUDIRUV_SPECTRUM_LAST_BAND, "spectrum bands");

KANDREL_RECORD_OFFSET(ZudiruvTarget, Corner_X, 0);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Corner_Y, 16);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Patches_X, 32);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Patches_Y, 36);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Number_of_Patches, 40);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Number_of_Pages, 44);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Current_Page, 48);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_52, 52);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Size_X, 56);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Size_Y, 64);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Density, 72);
KANDREL_RECORD_OFFSET(ZudiruvTarget, File_Format, 76);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Use_AutoPositioning, 376);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Use_AutoRecognition, 380);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Fast_Measuring_Mode, 384);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Output_File_Name, 388);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Pos_Number, 900);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Save_Spectral, 904);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Save_Lab, 908);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Save_XYZ, 912);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Save_Density, 916);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Save_CxF, 920);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_924, 924);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Row_Table, 928);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Originator_Line, 936);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Output_File_Name_Ext, 1236);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Last_Storage_Path, 1266);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Illuminant, 1780);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Observer, 1784);
KANDREL_RECORD_OFFSET(ZudiruvTarget, AutoPositioning_Mode, 1788);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Header_Size, 1792);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_1796, 1796);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Border_Size_X, 1800);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Border_Size_Y, 1808);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Border_Distance_X, 1816);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Border_Distance_Y, 1824);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Heap, 1832);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Alloc_Columns, 1840);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Alloc_Rows, 1844);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Alloc_Pages, 1848);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Alloc_Patches, 1852);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Log_File_Name, 1856);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reference_File_Name, 2156);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Profile_File_Name, 2456);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Run_Profiler, 2756);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Cloud_Connection, 2760);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Line_Order_Natural, 2764);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Image_Preview, 2768);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Spot_Measurement, 3068);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Display_Values, 3072);
KANDREL_RECORD_OFFSET(ZudiruvTarget, LaserPointer, 3076);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Line_Statistics, 3080);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Save_Debug, 3108);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Number_of_Measurements_per_Patch_x, 3112);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Distance_of_Measurements_per_Patch_x, 3116);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Average_Method, 3120);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Calibration_Mode, 3124);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Calibration_Frequency, 3128);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Measuring_Aperture, 3132);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Aperture_mm, 3136);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Instrument_Info, 3144);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Info_0, 3644);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Job_Text, 4144);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_7144, 7144);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Hexagon_Patch, 7152);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Number_of_Measurements_per_Patch_y, 7156);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Distance_of_Measurements_per_Patch_y, 7160);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Spot_Measurement_Mode, 7164);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Job_protection, 7168);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Current_Row, 7172);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Quality_Control, 7176);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Control_Reference_File, 7180);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Control_Settings_File, 7480);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Measurement_Condition, 7780);
KANDREL_RECORD_OFFSET(ZudiruvTarget, densityHalfStep, 7784);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Created_Text, 7788);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Temperature_Text, 7888);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Humidity_Text, 7918);
KANDREL_RECORD_OFFSET(ZudiruvTarget, CF_Option, 7948);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Continuous_Measurement_Mode, 7952);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Continuous_Measurement_Delay, 7956);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Save_Continuous_Measurement, 7960);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reference_Patch, 7964);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Translucency_Mode, 7968);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Translucency_IntTime, 7972);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Named_Samples, 7976);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Positions_Valid, 7980);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Patch_Positions, 7984);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Patch_Position_Count, 7992);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Autopos_Result_Text, 7996);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Autopos_Result_Code, 8296);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_8300, 8300);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Patch_Size_X_mm, 8304);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Patch_Size_Y_mm, 8312);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Separator_Size_X_mm, 8320);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Separator_Size_Y_mm, 8328);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Job_Name, 8336);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reflection, 8592);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Continuous_Measurement_Page, 8596);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Target_Type, 8600);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Zudiruv_xy_version, 8604);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Three_Conditions, 8608);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Created_Iso, 8612);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Image_QR_Text, 8638);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Use_AutoPositioning_Lines, 12936);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_12940, 12940);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Image_Section, 12944);
KANDREL_RECORD_OFFSET(ZudiruvTarget, ImageSection, 12944);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_13944, 13944);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Ignore_TargetLines, 14968);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Use_QrCode, 15268);
KANDREL_RECORD_OFFSET(ZudiruvTarget, QR_Code_Text, 15272);
KANDREL_RECORD_OFFSET(ZudiruvTarget, AutoposLinesInverted, 19572);
KANDREL_RECORD_OFFSET(ZudiruvTarget, CustomTextInOutputFile, 19576);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Transmission_Workflow, 19876);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Light_Box_Illumination, 19880);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Substrate_Zudiruv, 20280);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Patch_Size_Warning, 20680);
KANDREL_RECORD_OFFSET(ZudiruvTarget, Reserved_20684, 20684);

#undef KANDREL_RECORD_OFFSET

#ifdef __cplusplus
}
#endif

#endif /* KANDREL_RECORDS_H */
