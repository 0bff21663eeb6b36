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

// The job of the manager whose measurement this is, by the one rule that names a measurement's job
// whole: of two that could own it, the one that bears more of its name. `shown`, the job the list
// filters by, counts as one of the manager's also before the manager holds it.
const Job* ownerOf(const GJobsMeasurementsManager* manager, const QString& name, const Job* shown = nullptr)
{
    QList<const Job*> candidates;
    if (shown)
        candidates << shown;
    if (manager)
        for (const Job* job : manager->jobs)
            if (job && job != shown)
                candidates << job;
    QStringList names;
    for (const Job* job : std::as_const(candidates))
        names << job->name;
    const auto naming = manager ? manager->naming() : GJobsMeasurementsManager::Naming::Computer;
    const QString owner = GJobsMeasurementsManager::jobOfMeasurement(name, names, naming);
    if (owner.isEmpty())
        return nullptr;
    for (const Job* job : std::as_const(candidates))
        if (job->name == owner)
            return job;
    return nullptr;
}

// Every kind's list goes by the one rule that names a measurement's job, whole.
bool matchesJob(const GJobsMeasurementsManager* manager, const Job& job, const QString& name)
{
    switch (job.kind) {
    case Utils::SpotKind:
    case Utils::ChartKind:
    case Utils::VltKind:
    case Utils::PictalKind:
        return ownerOf(manager, name, &job) == &job;
    default:
        return false;
    }
}

// Whether the job of the manager whose measurement this is prints on that printer.
bool ownJobPrintsOn(const GJobsMeasurementsManager* manager, const QString& name, const QString& property,
                    const QString& printer)
{
    const Job* owner = ownerOf(manager, name);
    if (!owner)
        return false;
    QString printerName; // empty when the job has none
    owner->getValue(property, printerName);
    return printerName == printer;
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
    const QStringList parts = ui->labelDateFilter->text().split(QStringLiteral(" - "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return false;
    *first = QDate::fromString(parts[0], Qt::TextDate);
    *last = QDate::fromString(parts[1], Qt::TextDate);
    return first->isValid() && last->isValid();
}

bool GStepJobList::GJobMeasurementsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (signalsBlocked())
        return false;
    if (sourceParent.isValid())
        return true; // a file of a shown measurement
    const QModelIndex cell = sourceModel()->index(sourceRow, 0, sourceParent);
    const QString name = cell.data(GJobsMeasurementsManager::BaseNameRole).toString();
    const QDate date = cell.data(GJobsMeasurementsManager::DateRole).toDate();
    GJobsMeasurementsManager* manager = step->measurementsManager();

    if (job && job->kind == Utils::VltKind && step->commandLineRun()
        && ((manager && manager->commandLineRun) || (job->target && job->target->Output_File_Name[0]))
        && !name.startsWith(LastMeasurement))
        return true;
    if (name.startsWith(LastMeasurement))
        return false;

    QDate first;
    QDate last;
    const bool ranged = step->dateRange(&first, &last);
    const bool inRange = !ranged || (date.isValid() && first <= date && date <= last);

    if (!job) {
        step->markCalendarDate(date, true);
        if (!inRange)
            return false;
        if (QAbstractButton* printer = step->selectedPrinterButton())
            if (!ownJobPrintsOn(manager, name, step->printerPropertyName(), JobButton::printerNameOf(printer)))
                return false;
        return true;
    }

    if (!matchesJob(manager, *job, name)) {
        step->markCalendarDate(date, false);
        return false;
    }
    step->markCalendarDate(date, true);
    return inRange;
}

void GStepJobList::setupCalendar()
{
    ui->labelDateFilter->setText(QStringLiteral("all"));
    measurementDayFormat.setForeground(QBrush(Qt::blue, Qt::SolidPattern));
    measurementDayFormat.setFontWeight(QFont::Bold);
    QFont dayFont;
    dayFont.setPixelSize(18);
    dayFont.setBold(true);
    measurementDayFormat.setFont(dayFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
    rangeStartDate = QDate::currentDate();
    rangeBrush = QBrush(QColor(173, 216, 230, 255), Qt::SolidPattern);
    // A day the calendar renders as any other has an empty format.
    plainFormat = QTextCharFormat();
    rangeFormat = QTextCharFormat();
    rangeFormat.setBackground(rangeBrush);
}

// The popup is built when first shown (or asked for): its style sheet and formats cost the first
// window more than anything else on the job list. Days marked before that are kept and applied.
QCalendarWidget* GStepJobList::calendar()
{
    if (calendarPopup)
        return calendarPopup;
    calendarPopup = new QCalendarWidget(ui->measurementsArea);
    calendarPopup->setMaximumDate(QDate::currentDate());
    calendarPopup->hide();
    connect(calendarPopup, &QCalendarWidget::clicked, this, &GStepJobList::CalendarDateSelected);
    // The calendar's own arrows and day table carry no names a screen reader could say.
    const std::pair<const char*, QString> names[] = {
        {"qt_calendar_prevmonth", tr("Previous month")},
        {"qt_calendar_nextmonth", tr("Next month")},
        {"qt_calendar_calendarview", tr("First day of the measurements")},
    };
    for (const auto& [part, name] : names)
        if (auto* widget = calendarPopup->findChild<QWidget*>(QLatin1String(part))) {
            widget->setAccessibleName(name);
            if (qobject_cast<QAbstractButton*>(widget))
                widget->setToolTip(name);
        }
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
    for (auto day = pendingDayFormats.cbegin(); day != pendingDayFormats.cend(); ++day)
        calendarPopup->setDateTextFormat(day.key(), day.value());
    pendingDayFormats.clear();
    return calendarPopup;
}

void GStepJobList::setDayFormat(const QDate& date, const QTextCharFormat& format)
{
    if (calendarPopup)
        calendarPopup->setDateTextFormat(date, format);
    else
        pendingDayFormats.insert(date, format);
}

void GStepJobList::markCalendarDate(const QDate& date, bool hasMatch)
{
    if (!date.isValid())
        return;
    // Until the popup is built its selection and its last day are both today.
    const QDate today = QDate::currentDate();
    const bool inRange = calendarPopup ? date >= calendarPopup->selectedDate() && date <= calendarPopup->maximumDate()
                                       : date == today;
    QTextCharFormat format;
    if (hasMatch) {
        format = measurementDayFormat;
        if (inRange)
            format.setBackground(rangeBrush);
    } else {
        format = inRange ? rangeFormat : plainFormat;
    }
    setDayFormat(date, format);
    if (calendarPopup)
        calendarPopup->update();
}

void GStepJobList::clearCalendarRange()
{
    const QDate last = calendarPopup ? calendarPopup->maximumDate() : QDate::currentDate();
    const QTextCharFormat plain = calendarPopup ? calendarPopup->dateTextFormat(calendarPopup->minimumDate()) : plainFormat;
    for (QDate day = rangeStartDate; day.isValid() && day <= last; day = day.addDays(1))
        setDayFormat(day, plain);
    if (calendarPopup)
        calendarPopup->update();
}

void GStepJobList::placeCalendar()
{
    // A narrow pane would cut the days off at its edge, out of reach: the calendar then goes under
    // the button, moved in from the pane's right edge and no larger than the pane.
    const QSize pane = ui->measurementsArea->size();
    const QSize size = QSize(300, 300).boundedTo(pane);
    QPoint at = ui->calendarButton->mapTo(ui->measurementsArea, QPoint(ui->calendarButton->width(), 0));
    if (at.x() + size.width() > pane.width()) {
        at = ui->calendarButton->mapTo(ui->measurementsArea, QPoint(0, ui->calendarButton->height()));
        at.setX(qMax(0, qMin(at.x(), pane.width() - size.width())));
    }
    at.setY(qMax(0, qMin(at.y(), pane.height() - size.height())));
    calendarPopup->setFixedSize(size);
    calendarPopup->move(at);
}

void GStepJobList::CalendarChecked(bool checked)
{
    calendar();
    if (checked) {
        placeCalendar();
        calendarPopup->show();
        calendarPopup->raise();
        return;
    }
    clearCalendarRange();
    for (QDate day = calendarPopup->selectedDate(); day.isValid() && day <= calendarPopup->maximumDate(); day = day.addDays(1))
        calendarPopup->setDateTextFormat(day, rangeFormat);
    calendarPopup->update();
    rangeStartDate = calendarPopup->selectedDate();
    calendarPopup->hide();
}

void GStepJobList::CalendarDateSelected(QDate date)
{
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
    if (calendarPopup)
        calendarPopup->setSelectedDate(QDate::currentDate());
}
