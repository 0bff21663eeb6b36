// The name on a job's or a printer's button: painted as shown, renamed in a text box made on the
// first rename.
#include "jobs/JobButton.h"

#include "foundation/PromptService.h"
#include "jobs/Job.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <cmath>

namespace {

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The inner margin of a text box's document, which the shown name keeps too.
constexpr qreal TextMargin = 4;

} // namespace

class JobButton::JobNameText::Editor : public QPlainTextEdit {
public:
    explicit Editor(JobNameText* name)
        : QPlainTextEdit(name)
        , name(name)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    JobNameText* name;
};

JobButton::JobNameText::JobNameText(QAbstractButton* owningButton)
    : QWidget(owningButton)
    , button(owningButton)
{
    setObjectName(QStringLiteral("jobName"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Sized by its row as a text box is: a printer's row shares its width with spacers.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString JobButton::JobNameText::displayRules()
{
    return QStringLiteral("#jobName {background: transparent;}");
}

QSize JobButton::JobNameText::sizeHint() const
{
    return {256, 192};
}

QSize JobButton::JobNameText::minimumSizeHint() const
{
    return {0, 0};
}

QPlainTextEdit* JobButton::JobNameText::editor()
{
    if (!box) {
        box = new Editor(this);
        box->setGeometry(rect());
        box->hide();
    }
    return box;
}

void JobButton::JobNameText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (box)
        box->setGeometry(rect());
}

void JobButton::JobNameText::showText(const QString& text)
{
    if (box)
        box->hide();
    setDisplayText(text);
}

void JobButton::JobNameText::setDisplayText(const QString& text)
{
    full = text;
    setAccessibleName(text);
    const QFontMetrics metrics(font());
    shown = metrics.elidedText(text, Qt::ElideRight, 260);

    const bool printerButton = !qobject_cast<JobButton*>(button);
    setFixedHeight(int(metrics.height() * (printerButton ? 2.8 : 2.5)));

    const int textWidth = metrics.horizontalAdvance(text);
    int marginLeft = (140 - textWidth) / 2;
    if (marginLeft < 1 || printerButton)
        marginLeft = 0;
    const int marginTop = textWidth <= 130 ? metrics.height() / 2 : 0;
    textOrigin = QPoint(marginLeft, marginTop);
    update();
}

void JobButton::JobNameText::paintEvent(QPaintEvent*)
{
    if (renaming())
        return;
    // Laid out line by line as a plain text box lays out a paragraph: wrapped at its width less the
    // document's margins, a line's leading included.
    const QRect area(textOrigin, QPoint(width() - 1, height() - 1));
    QTextLayout layout(shown, font(), this);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(area.width() - 2 * TextMargin);
        line.setPosition(QPointF(TextMargin, y));
        y += line.height();
        if (line.leading() < 0)
            y += std::ceil(line.leading());
    }
    layout.endLayout();

    QPainter painter(this);
    painter.setClipRect(area);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(area.left(), area.top() + TextMargin));
}

void JobButton::JobNameText::beginRename()
{
    // The full name is edited, never its elided display, over the whole width.
    QPlainTextEdit* edit = editor();
    edit->setPlainText(full);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    nameBeforeEdit = full;
    escapePressed = false;
    returnPressed = 0;
    heldWhenOpened = HeldKeys::now();
    update();
}

bool JobButton::JobNameText::heldSinceBeforeOpening(const QKeyEvent* event) const
{
    const quint32 code = event->nativeScanCode();
    return code < heldWhenOpened.size() && heldWhenOpened[code];
}

void JobButton::JobNameText::Editor::keyPressEvent(QKeyEvent* event)
{
    // A name is one line. Return ends the edit on its release, and only on the release of a press
    // this box saw: the Return that chose Rename or Duplicate in the menu is pressed there and
    // released here, once the box is open; held on, the server repeats it here as releases and
    // presses, which count for nothing either.
    if (isReturn(event->key())) {
        if (!event->isAutoRepeat() && !name->heldSinceBeforeOpening(event))
            name->returnPressed = event->key();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void JobButton::JobNameText::Editor::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        name->escapePressed = true;
        setPlainText(name->nameBeforeEdit);
        name->button->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!isReturn(event->key())) {
        QPlainTextEdit::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (name->heldSinceBeforeOpening(event)) {
        // The hold ends with the release the server has seen too; a repeated one is down again.
        const quint32 code = event->nativeScanCode();
        if (!HeldKeys::now()[code])
            name->heldWhenOpened.reset(code);
        return;
    }
    if (event->isAutoRepeat() || event->key() != name->returnPressed)
        return;
    name->returnPressed = 0;
    name->button->setFocus(Qt::OtherFocusReason);
    name->commitName();
}

void JobButton::JobNameText::Editor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (!name->renaming())
        return;
    const QString typed = toPlainText();
    name->showText(typed);
    if (name->escapePressed) {
        name->showText(name->nameBeforeEdit);
        name->nameBeforeEdit.clear();
        return;
    }
    name->commitName();
}

void JobButton::JobNameText::commitName()
{
    if (nameBeforeEdit.isEmpty())
        return;
    // While the box still edits (Return before any focus change), the typed text counts.
    QString text = box && !box->isHidden() ? box->toPlainText() : full;
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    const QString before = nameBeforeEdit;
    nameBeforeEdit.clear();

    if (text.isEmpty()) {
        showText(before);
        return;
    }
    auto* jobButton = qobject_cast<JobButton*>(button);
    if (!JobButton::acceptableName(text, jobButton ? jobButton->m_manager.data() : nullptr,
                                   JobButton::isPrinterButton(button))) {
        // A reload of the job list while the box is open deletes the button with this name.
        const QPointer<JobNameText> self(this);
        const bool dotFirst = !JobButton::isPrinterButton(button) && text.startsWith(QLatin1Char('.'));
        PromptService::warning(button, JobButton::tr("Tessora"),
                               dotFirst ? JobButton::tr("A job name may not begin with a dot.")
                                        : JobButton::tr("No special characters are allowed for job name."));
        if (self)
            showText(before);
        return;
    }
    showText(text);
    if (text == before)
        return;

    Job* job = jobButton ? jobButton->job() : nullptr;
    bool renamed = false;
    if (job) {
        // The job moves "VLTMedia" along with a successful rename only.
        renamed = job->rename(text);
    } else if (JobButton::isPrinterButton(button)) {
        // The printer list's renamer tells its list.
        renamed = JobButton::renamePrinter(button, text);
    }
    if (!renamed) {
        showText(before);
        return;
    }
    if (job)
        emit jobButton->renamed(job);
}
