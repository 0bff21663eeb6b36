/*
 * Builds the program's six embedded ICC profiles with Little CMS:
 *   ISO22028-2_ROMM-RGB.icc   v4.0 colour-space class, RGB -> XYZ matrix/shaper (ROMM RGB, D50)
 *   OutputCMYK.icc            v2.1 output class, CMYK -> Lab, A2B/B2A for three intents, gamut, black point
 *   OutputCMYKS1..S4.icc      v4.0 output class, 5..8 channels -> Lab, A2B/B2A for three intents
 *
 * The printing condition is a small ink model: each colorant absorbs part of the light in three
 * bands of linear RGB; the product of the transmissions gives linear RGB, then XYZ (D50) and Lab.
 * The reverse tables use a grey-component replacement for CMYK and leave extra colorants at zero.
 *
 * usage: MakeProfiles <output folder>
 */
#include <lcms2.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

/* Bounds both the rows of Absorption and the ink buffer in sampleForward, so a ninth channel needs
   a new row here as well as a new colour space in makeOutput. */
#define MAX_CHANNELS 8

/* Fraction of each band (R, G, B) that full coverage of a colorant absorbs. */
static const double Absorption[MAX_CHANNELS][3] = {
    {0.95, 0.30, 0.10}, /* cyan */
    {0.08, 0.93, 0.25}, /* magenta */
    {0.02, 0.05, 0.92}, /* yellow */
    {0.92, 0.92, 0.92}, /* black */
    {0.05, 0.60, 0.93}, /* orange */
    {0.90, 0.10, 0.85}, /* green */
    {0.70, 0.90, 0.15}, /* violet */
    {0.45, 0.12, 0.04}, /* light cyan */
};
/* Transmission of bare paper in each band: with no ink all three bands give 0.9, so Y is 0.9 and
   L* about 96. */
static const double PaperWhite = 0.9;

/* Linear sRGB to XYZ, adapted to D50 (Bradford). */
static const double RgbToXyz[3][3] = {
    {0.4360747, 0.3850649, 0.1430804},
    {0.2225045, 0.7168786, 0.0606169},
    {0.0139322, 0.0971045, 0.7141733},
};

/* Coverages run from 0 to 1, in the row order of Absorption. Full cyan alone leaves 0.9 * 0.05 =
   0.045 in red, 0.63 in green and 0.81 in blue. */
static void inksToLab(const double* ink, int channels, cmsCIELab* lab)
{
    double rgb[3];
    for (int band = 0; band < 3; ++band) {
        double t = PaperWhite;
        for (int i = 0; i < channels; ++i)
            t *= 1.0 - Absorption[i][band] * ink[i];
        rgb[band] = t;
    }
    cmsCIEXYZ xyz = {
        RgbToXyz[0][0] * rgb[0] + RgbToXyz[0][1] * rgb[1] + RgbToXyz[0][2] * rgb[2],
        RgbToXyz[1][0] * rgb[0] + RgbToXyz[1][1] * rgb[1] + RgbToXyz[1][2] * rgb[2],
        RgbToXyz[2][0] * rgb[0] + RgbToXyz[2][1] * rgb[1] + RgbToXyz[2][2] * rgb[2],
    };
    cmsXYZ2Lab(cmsD50_XYZ(), lab, &xyz);
}

/* Reverse model: the CMY coverage that gives the band transmissions, then grey replacement. */
static void labToCmyk(const cmsCIELab* lab, double* cmyk)
{
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, lab);
    /* Inverse of RgbToXyz. */
    static const double inv[3][3] = {
        {3.1338561, -1.6168667, -0.4906146},
        {-0.9787684, 1.9161415, 0.0334540},
        {0.0719453, -0.2289914, 1.4052427},
    };
    double cmy[3];
    for (int band = 0; band < 3; ++band) {
        /* Back to linear RGB; dividing by PaperWhite below then makes bare paper 1.0, which means
           no ink. */
        double t = inv[band][0] * xyz.X + inv[band][1] * xyz.Y + inv[band][2] * xyz.Z;
        t /= PaperWhite;
        /* The floor keeps each coverage at 0.999 or less, so k stays below 0.7 and the division by
           1 - k is well defined. Colours brighter than the paper are cut to zero ink. */
        if (t < 0.001) t = 0.001;
        if (t > 1.0) t = 1.0;
        cmy[band] = 1.0 - t;
    }
    double k = cmy[0];
    if (cmy[1] < k) k = cmy[1];
    if (cmy[2] < k) k = cmy[2];
    /* Black takes 70 % of the grey that the three inks share. For coverages 0.8, 0.6, 0.5, k is
       0.35 and cyan becomes (0.8 - 0.35) / 0.65 = 0.69; the product (1 - 0.69) * (1 - 0.35) is
       again about 0.2, the transmission wanted. */
    k *= 0.7;
    for (int i = 0; i < 3; ++i)
        cmyk[i] = k < 1.0 ? (cmy[i] - k) / (1.0 - k) : 0.0;
    cmyk[3] = k;
    for (int i = 0; i < 4; ++i)
        cmyk[i] = cmyk[i] < 0 ? 0 : (cmyk[i] > 1 ? 1 : cmyk[i]);
}

/* Reaches the samplers as their cargo pointer. They run only while clutPipeline fills a grid, so a
   local in makeOutput lives long enough. */
typedef struct {
    int channels;
    /* Must agree with the profile version set in makeOutput: L* 100 is 0xFF00 in version 2 but
       0xFFFF in version 4, so a mismatch would shift every colour. */
    int v2; /* Lab in version-2 encoding */
} Model;

static void encodeLab(const Model* m, const cmsCIELab* lab, cmsUInt16Number out[3])
{
    if (m->v2)
        cmsFloat2LabEncodedV2(out, lab);
    else
        cmsFloat2LabEncoded(out, lab);
}

static void decodeLab(const Model* m, const cmsUInt16Number in[3], cmsCIELab* lab)
{
    if (m->v2)
        cmsLabEncoded2FloatV2(lab, in);
    else
        cmsLabEncoded2Float(lab, in);
}

/* Little CMS calls this once per grid node with 16-bit coverages, 65535 being full ink. A return
   of 0 would stop the sampling. */
static int sampleForward(CMSREGISTER const cmsUInt16Number in[], CMSREGISTER cmsUInt16Number out[], CMSREGISTER void* cargo)
{
    const Model* m = cargo;
    double ink[MAX_CHANNELS];
    for (int i = 0; i < m->channels; ++i)
        ink[i] = in[i] / 65535.0;
    cmsCIELab lab;
    inksToLab(ink, m->channels, &lab);
    encodeLab(m, &lab, out);
    return 1;
}

static int sampleReverse(CMSREGISTER const cmsUInt16Number in[], CMSREGISTER cmsUInt16Number out[], CMSREGISTER void* cargo)
{
    const Model* m = cargo;
    cmsCIELab lab;
    decodeLab(m, in, &lab);
    double cmyk[4];
    labToCmyk(&lab, cmyk);
    /* The index test also keeps the read inside cmyk, which has four entries while channels can be
       8. Adding 0.5 before floor rounds to nearest: coverage 0.5 becomes 32768. */
    for (int i = 0; i < m->channels; ++i)
        out[i] = (cmsUInt16Number)floor((i < 4 ? cmyk[i] : 0.0) * 65535.0 + 0.5);
    return 1;
}

/* 0 inside the gamut; grows with the round-trip error outside it. */
static int sampleGamut(CMSREGISTER const cmsUInt16Number in[], CMSREGISTER cmsUInt16Number out[], CMSREGISTER void* cargo)
{
    const Model* m = cargo;
    cmsCIELab lab, back;
    decodeLab(m, in, &lab);
    double cmyk[4];
    labToCmyk(&lab, cmyk);
    inksToLab(cmyk, 4, &back);
    double dE = cmsDeltaE(&lab, &back);
    /* The scale maps a difference of 100 to 65535, and larger ones are capped so that the cast
       cannot overflow. A difference of 2.9 gives 0, and 10 gives 6553. */
    out[0] = dE < 3.0 ? 0 : (cmsUInt16Number)(dE > 100 ? 65535 : dE * 655.35);
    return 1;
}

/* Puts the grid between two sets of identity curves (a NULL table means gamma 1), a stage order
   that the ICC lookup-table tags can store. The caller frees the returned pipeline, and its stages
   go with it. */
static cmsPipeline* clutPipeline(int inputs, int outputs, int grid, cmsSAMPLER16 sampler, Model* m)
{
    cmsPipeline* lut = cmsPipelineAlloc(NULL, (cmsUInt32Number)inputs, (cmsUInt32Number)outputs);
    cmsStage* clut = cmsStageAllocCLut16bit(NULL, (cmsUInt32Number)grid, (cmsUInt32Number)inputs,
                                            (cmsUInt32Number)outputs, NULL);
    /* Sampling fills the grid at this point, before the stage joins the pipeline; m is not needed
       afterwards. */
    if (!lut || !clut || !cmsStageSampleCLut16bit(clut, sampler, m, 0))
        return NULL;
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, cmsStageAllocToneCurves(NULL, (cmsUInt32Number)inputs, NULL));
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(NULL, (cmsUInt32Number)outputs, NULL));
    return lut;
}

static int writeDescription(cmsHPROFILE h, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(NULL, 1);
    /* The profile keeps its own copy of the text, which is why the MLU can be freed straight
       after. */
    int ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

/* Takes over the profile handle and closes it whether or not the write succeeds, so callers must
   not use or close it afterwards. */
static int save(cmsHPROFILE h, const char* folder, const char* name)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    /* The ID is a digest of the profile's content, so it has to come after the last tag and before
       the file is written. */
    int ok = cmsMD5computeID(h) && cmsSaveProfileToFile(h, path);
    cmsCloseProfile(h);
    if (!ok)
        fprintf(stderr, "MakeProfiles: cannot write %s\n", path);
    return ok;
}

static int makeRommRgb(const char* folder)
{
    cmsCIExyY white = {0.3457, 0.3585, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    /* ROMM RGB decoding: E'/16 below 16/512, E'^1.8 above. */
    cmsFloat64Number params[5] = {1.8, 1.0, 0.0, 1.0 / 16.0, 0.03125};
    /* Type 4 takes gamma, a, b, c, d: (aX + b)^gamma from d upwards and cX below it. Both branches
       meet at d = 0.03125, where 0.03125 / 16 and 0.03125^1.8 are both 1/512. */
    cmsToneCurve* curve = cmsBuildParametricToneCurve(NULL, 4, params);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    /* One free is enough, as the array holds the same curve three times and the profile has its
       own copy. */
    cmsFreeToneCurve(curve);
    if (!h)
        return 0;
    cmsSetProfileVersion(h, 4.0);
    cmsSetDeviceClass(h, cmsSigColorSpaceClass);
    return writeDescription(h, "ISO 22028-2 ROMM RGB profile") && save(h, folder, "ISO22028-2_ROMM-RGB.icc");
}

static int makeOutput(const char* folder, int channels)
{
    static const cmsColorSpaceSignature spaces[] = {cmsSigMCH5Data, cmsSigMCH6Data, cmsSigMCH7Data, cmsSigMCH8Data};
    /* Grid points per axis, indexed by channels - 4. They shrink as channels are added because the
       node count is a power: 11^4 = 14641, 7^5 = 16807, 3^8 = 6561. */
    static const int forwardGrid[] = {11, 7, 5, 4, 3};
    Model m = {channels, channels == 4};
    cmsHPROFILE h = cmsCreateProfilePlaceholder(NULL);
    if (!h)
        return 0;
    /* Has to precede the tag writes, since Little CMS picks the stored type of a tag by the
       profile's version. */
    cmsSetProfileVersion(h, m.v2 ? 2.1 : 4.0);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, channels == 4 ? cmsSigCmykData : spaces[channels - 5]);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, INTENT_RELATIVE_COLORIMETRIC);

    static const cmsTagSignature a2b[] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag};
    static const cmsTagSignature b2a[] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    int ok = cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    /* The model does not depend on the intent, so all three pairs of tables have the same content. */
    for (int intent = 0; ok && intent < 3; ++intent) {
        cmsPipeline* forward = clutPipeline(channels, 3, forwardGrid[channels - 4], sampleForward, &m);
        cmsPipeline* reverse = clutPipeline(3, channels, 17, sampleReverse, &m);
        ok = forward && reverse && cmsWriteTag(h, a2b[intent], forward) && cmsWriteTag(h, b2a[intent], reverse);
        /* Either pipeline may be NULL when the other was built. Written tags are copies, so both
           are released on success too. */
        if (forward) cmsPipelineFree(forward);
        if (reverse) cmsPipelineFree(reverse);
    }
    if (ok && channels == 4) {
        cmsPipeline* gamut = clutPipeline(3, 1, 17, sampleGamut, &m);
        double full[4] = {1, 1, 1, 1};
        cmsCIELab black;
        /* The black point is the model's colour for full coverage of all four inks, turned back
           into XYZ because the tag stores XYZ. */
        inksToLab(full, 4, &black);
        cmsCIEXYZ blackXyz;
        cmsLab2XYZ(cmsD50_XYZ(), &blackXyz, &black);
        ok = gamut && cmsWriteTag(h, cmsSigGamutTag, gamut) && cmsWriteTag(h, cmsSigMediaBlackPointTag, &blackXyz)
            && writeDescription(h, "OutputCMYK");
        if (gamut) cmsPipelineFree(gamut);
    }
    if (!ok) {
        /* On this path save is not reached, so the handle is closed here. */
        cmsCloseProfile(h);
        return 0;
    }
    char name[64];
    if (channels == 4)
        snprintf(name, sizeof name, "OutputCMYK.icc");
    else
        snprintf(name, sizeof name, "OutputCMYKS%d.icc", channels - 4);
    return save(h, folder, name);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: MakeProfiles <output folder>\n");
        return 2;
    }
    int ok = makeRommRgb(argv[1]);
    /* The first failure ends the run with exit code 1; profiles already written stay in the
       folder. */
    for (int channels = 4; ok && channels <= 8; ++channels)
        ok = makeOutput(argv[1], channels);
    return ok ? 0 : 1;
}
