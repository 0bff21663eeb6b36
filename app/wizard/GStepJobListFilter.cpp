// The measurement filter of the job-list page and the calendar that chooses its date range.
#include "wizard/GStepJobList.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/Utils.h"

#include "ui_VLTJobList.h"

#include <QCalendarWidget>
#include <QToolButton>

namespace {

const QLatin1String LastMeasurement("lastMeasurement");

// The job name of a measurement: the text before its last "-", empty when there is none.
QString jobNameOfMeasurement(const QString& name)
{
    // The last dash counts, so a job name may hold dashes itself: "A-1-20" gives "A-1". A dash at
    // position 0 leaves no name and counts as none.
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    return dash >= 1 ? name.left(dash) : QString();
}

// Takes the name by value because the spot case shortens it. Kinds without a case here match no
// measurement.
bool matchesJob(const Job& job, QString name)
{
    switch (job.kind) {
    case Utils::SpotKind: {
        // Spot measurements are named after their job and may carry dotted suffixes.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        // A prefix test on the part before the first dot: for job "Red", both "red.a.1" and "Red2"
        // match.
        return name.toLower().startsWith(job.name.toLower());
    }
    case Utils::ChartKind:
    case Utils::VltKind:
    case Utils::PictalKind: {
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        // The whole text before the last dash must equal the job name, so "A-1-20" belongs to job
        // "a-1" but not to "A".
        if (dash >= 1)
            return name.left(dash).compare(job.name, Qt::CaseInsensitive) == 0;
        return name.startsWith(job.name + QLatin1Char('-'));
    }
    default:
        return false;
    }
}

} // namespace

GStepJobList::GJobMeasurementsFilter::GJobMeasurementsFilter(Job* filterJob, GStepJobList* owner)
    : job(filterJob)
    , step(owner)
{
}

void GStepJobList::GJobMeasurementsFilter::resetFilter()
{
    beginResetModel();
    endResetModel();
}

bool GStepJobList::dateRange(QDate* first, QDate* last) const
{
    // CalendarDateSelected writes this text, so the separator and the date format must stay the
    // same in both places. "all" splits into one part and means no range; the outputs are then
    // left untouched.
    const QStringList parts = ui->labelDateFilter->text().split(QStringLiteral(" - "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return false;
    *first = QDate::fromString(parts[0], Qt::TextDate);
    *last = QDate::fromString(parts[1], Qt::TextDate);
    // Two parts that are not dates still overwrite the outputs, so callers must test the result
    // before using them.
    return first->isValid() && last->isValid();
}

bool GStepJobList::GJobMeasurementsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // While signals are blocked no row passes, and no calendar day is marked either.
    if (signalsBlocked())
        return false;
    if (sourceParent.isValid())
        return true; // a file of a shown measurement
    const QModelIndex cell = sourceModel()->index(sourceRow, 0, sourceParent);
    const QString name = cell.data(GJobsMeasurementsManager::BaseNameRole).toString();
    const QDate date = cell.data(GJobsMeasurementsManager::DateRole).toDate();
    GJobsMeasurementsManager* manager = step->measurementsManager();

    // In a command-line run with an output file name, or with the manager's own run flag set, a
    // VLT job shows its rows whatever their job name and date. This test comes before the others
    // because they would reject such rows, and it leaves the calendar unmarked.
    if (job && job->kind == Utils::VltKind && step->commandLineRun()
        && ((manager && manager->commandLineRun) || (job->target && job->target->Output_File_Name[0]))
        && !name.startsWith(LastMeasurement))
        return true;
    if (name.startsWith(LastMeasurement))
        return false;

    QDate first;
    QDate last;
    const bool ranged = step->dateRange(&first, &last);
    // Both ends belong to the range. Without a range every date passes, even an invalid one; with
    // a range an invalid date fails.
    const bool inRange = !ranged || (date.isValid() && first <= date && date <= last);

    if (!job) {
        // Marked before the range and printer tests, so the calendar also shows days whose
        // measurements the list hides.
        step->markCalendarDate(date, true);
        if (!inRange)
            return false;
        if (QAbstractButton* printer = step->selectedPrinterButton()) {
            const QString property = step->printerPropertyName();
            // The printer is known only through the job: "Chart-5" looks up job "Chart" in the
            // manager. With a printer selected, a measurement whose job is not found is hidden.
            Job* owner = manager ? manager->jobs.value(jobNameOfMeasurement(name), nullptr) : nullptr;
            QString printerName;
            if (owner)
                owner->getValue(property, printerName);
            if (!owner || printerName != JobButton::printerNameOf(printer))
                return false;
        }
        return true;
    }

    if (!matchesJob(*job, name)) {
        step->markCalendarDate(date, false);
        return false;
    }
    // Marked whether or not the day is in range, so the user can see which other days hold
    // measurements of this job.
    step->markCalendarDate(date, true);
    return inRange;
}

void GStepJobList::setupCalendar()
{
    ui->labelDateFilter->setText(QStringLiteral("all"));
    calendarPopup = new QCalendarWidget(ui->measurementsArea);
    calendarPopup->setMaximumDate(QDate::currentDate());
    calendarPopup->hide();
    connect(calendarPopup, &QCalendarWidget::clicked, this, &GStepJobList::CalendarDateSelected);
    calendarPopup->setStyleSheet(QStringLiteral(
        "QWidget { background-color:rgb(50, 153, 255); }"
        "QMenu {border-radius:0px; border:1px solid gray; background-color:none;}"
        "QToolButton {padding-right: 8px;padding-left: 8px; border:none; background-color:rgb(50, 153, 255); color:black;}"
        "QToolButton::hover {color:red;}"
        "QAbstractItemView {background:none; border:1px solid gray; border-radius:0px; selection-background-color: "
        "lightblue; selection-color:red;}"));

    // Weekend days look like working days.
    QTextCharFormat weekday;
    weekday.setForeground(QBrush(Qt::black, Qt::SolidPattern));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendarPopup->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
    QTextCharFormat header = calendarPopup->headerTextFormat();
    header.setFontWeight(QFont::Bold);
    calendarPopup->setHeaderTextFormat(header);

    // Read before any day is marked, so markCalendarDate can use it to give a day back its
    // ordinary look.
    plainFormat = calendarPopup->dateTextFormat(QDate::currentDate());
    measurementDayFormat.setForeground(QBrush(Qt::blue, Qt::SolidPattern));
    measurementDayFormat.setFontWeight(QFont::Bold);
    QFont dayFont;
    dayFont.setPixelSize(18);
    dayFont.setBold(true);
    measurementDayFormat.setFont(dayFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
    // Start of the span that clearCalendarRange resets; CalendarChecked moves it to the chosen day
    // on closing.
    rangeStartDate = QDate::currentDate();
    rangeBrush = QBrush(QColor(173, 216, 230, 255), Qt::SolidPattern);
    rangeFormat = calendarPopup->dateTextFormat(calendarPopup->selectedDate());
    rangeFormat.setBackground(rangeBrush);
}

void GStepJobList::markCalendarDate(const QDate& date, bool hasMatch)
{
    if (!date.isValid() || !calendarPopup)
        return;
    // The range comes from the popup's selected date, not from the label. With the 10th selected
    // and the 20th as maximum, the 12th gets the range background, with or without a match, and
    // the 5th does not.
    const bool inRange = date >= calendarPopup->selectedDate() && date <= calendarPopup->maximumDate();
    QTextCharFormat format;
    if (hasMatch) {
        format = measurementDayFormat;
        if (inRange)
            format.setBackground(rangeBrush);
    } else {
        format = inRange ? rangeFormat : plainFormat;
    }
    calendarPopup->setDateTextFormat(date, format);
    calendarPopup->update();
}

void GStepJobList::clearCalendarRange()
{
    // The earliest day the popup allows serves as the sample of an unformatted day, so it must not
    // carry a mark itself. The loop resets measurement marks in the span along with the range
    // colour.
    const QTextCharFormat plain = calendarPopup->dateTextFormat(calendarPopup->minimumDate());
    for (QDate day = rangeStartDate; day.isValid() && day <= calendarPopup->maximumDate(); day = day.addDays(1))
        calendarPopup->setDateTextFormat(day, plain);
    calendarPopup->update();
}

void GStepJobList::CalendarChecked(bool checked)
{
    if (checked) {
        calendarPopup->setFixedSize(300, 300);
        // The popup is a child of the measurements area, so the button's top right corner is
        // converted to that area's coordinates.
        const QPoint at = ui->calendarButton->mapTo(ui->measurementsArea, QPoint(ui->calendarButton->width(), 0));
        calendarPopup->move(at);
        calendarPopup->show();
        calendarPopup->raise();
        return;
    }
    // The old span goes first, while rangeStartDate still holds its start. Moving from the 1st to
    // the 10th clears from the 1st on, then colours from the 10th on; with the new start stored
    // first, the 1st to the 9th would stay coloured.
    clearCalendarRange();
    for (QDate day = calendarPopup->selectedDate(); day.isValid() && day <= calendarPopup->maximumDate(); day = day.addDays(1))
        calendarPopup->setDateTextFormat(day, rangeFormat);
    calendarPopup->update();
    rangeStartDate = calendarPopup->selectedDate();
    calendarPopup->hide();
}

void GStepJobList::CalendarDateSelected(QDate date)
{
    // Set before the filter reset, because filterAcceptsRow reads the range from this label. The
    // range runs from the clicked day to today.
    ui->labelDateFilter->setText(date.toString(Qt::TextDate) + QStringLiteral(" - ")
                                 + QDate::currentDate().toString(Qt::TextDate));
    ui->calendarButton->setChecked(false);
    filter.resetFilter();
    setReportButtonEnabled(false);
}

void GStepJobList::ClearCalendarClick()
{
    if (ui->calendarButton->isChecked())
        ui->calendarButton->setChecked(false);
    ui->labelDateFilter->setText(QStringLiteral("all"));
    container->selectNewJobButton();
    clearPrinterSelection();
    clearCalendarRange();
    // markCalendarDate takes the selected date as the start of the range, so choosing today keeps
    // earlier days from getting the range colour again.
    calendarPopup->setSelectedDate(QDate::currentDate());
}
