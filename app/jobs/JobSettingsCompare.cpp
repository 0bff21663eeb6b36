// Whether two jobs measure with the same settings: their target records compared field by field.
#include "jobs/Job.h"

#include "foundation/Utils.h"

#include <cstring>

namespace {

using T = ZudiruvTarget;

// Integers and doubles compare exactly (a NaN equals nothing); texts byte by byte.
class RecordCompare {
public:
    RecordCompare(const T& a, const T& b)
        : a_(a)
        , b_(b)
    {
    }

    template <typename... Fields>
    bool same(Fields... fields) const
    {
        return (equal(fields) && ...);
    }

private:
    bool equal(int32_t T::*field) const { return a_.*field == b_.*field; }
    bool equal(double T::*field) const { return a_.*field == b_.*field; }
    template <std::size_t N>
    bool equal(char (T::*field)[N]) const
    {
        return std::strncmp(a_.*field, b_.*field, N) == 0;
    }
    template <std::size_t N>
    bool equal(int32_t (T::*field)[N]) const
    {
        return std::memcmp(a_.*field, b_.*field, sizeof(a_.*field)) == 0;
    }

    const T& a_;
    const T& b_;
};

// The tolerance set a job measures with. Reading a job file fills an empty Control_Settings_File
// from the job's "VLTSettingsFile", so a record that is still empty stands for that property: the
// program filling it is no change of the job.
QByteArray settingsFile(const Job& job)
{
    const T& t = *job.target;
    const QByteArray stored(t.Control_Settings_File, qsizetype(strnlen(t.Control_Settings_File, sizeof t.Control_Settings_File)));
    if (!stored.isEmpty())
        return stored;
    QString property;
    job.getValue(QStringLiteral("VLTSettingsFile"), property);
    return property.toLatin1();
}

} // namespace

bool Job::equalSettings(const Job* a, const Job* b, bool strict)
{
    if (!a || !b || a->measuringMode != b->measuringMode || !a->target || !b->target)
        return false;
    const T& ta = *a->target;
    const T& tb = *b->target;
    const RecordCompare c(ta, tb);

    // The taught position: its corners and the way they were taught (the number of its "Pos" line,
    // set on the positioning page with them). Teaching a chart's place changes no setting of the job.
    if (strict && !c.same(&T::Corner_X, &T::Corner_Y, &T::Pos_Number))
        return false;
    if (a->kind != Utils::SpotKind && b->kind != Utils::SpotKind
        && !c.same(&T::Patches_X, &T::Patches_Y, &T::Number_of_Patches))
        return false;
    if (!c.same(&T::Number_of_Pages, &T::Target_Size_X, &T::Target_Size_Y, &T::Density, &T::File_Format,
                &T::Use_AutoPositioning, &T::Use_AutoRecognition, &T::Fast_Measuring_Mode,
                &T::Save_Spectral, &T::Save_Lab, &T::Save_XYZ, &T::Save_Density, &T::Save_CxF,
                &T::Output_File_Name_Ext, &T::Illuminant, &T::Observer, &T::AutoPositioning_Mode,
                &T::Target_Header_Size, &T::Target_Border_Size_X, &T::Target_Border_Size_Y,
                &T::Target_Border_Distance_X, &T::Target_Border_Distance_Y, &T::Reference_File_Name,
                &T::Run_Profiler, &T::Cloud_Connection, &T::Target_Image_Preview))
        return false;
    if (strict && !c.same(&T::Spot_Measurement))
        return false;
    if (!c.same(&T::Display_Values, &T::LaserPointer, &T::Save_Debug, &T::Number_of_Measurements_per_Patch_x,
                &T::Distance_of_Measurements_per_Patch_x, &T::Average_Method, &T::Calibration_Mode))
        return false;
    // Any two calibration intervals are alike; only "never" against "every n" differs.
    if (ta.Calibration_Frequency != tb.Calibration_Frequency
        && (ta.Calibration_Frequency == 0 || tb.Calibration_Frequency == 0))
        return false;
    // The record layout holds no UV-cut options, so they cannot differ between two records.
    return c.same(&T::Measuring_Aperture, &T::Number_of_Measurements_per_Patch_y,
                  &T::Distance_of_Measurements_per_Patch_y, &T::Spot_Measurement_Mode, &T::Hexagon_Patch,
                  &T::Job_protection, &T::Quality_Control, &T::Control_Reference_File,
                  &T::Three_Conditions, &T::Measurement_Condition, &T::AutoposLinesInverted,
                  &T::CustomTextInOutputFile, &T::Transmission_Workflow, &T::Light_Box_Illumination,
                  &T::Substrate_Zudiruv)
        && settingsFile(*a) == settingsFile(*b);
}
