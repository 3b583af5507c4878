/*
 * Puts a trace view under a bar of buttons and lets the user choose its points, read the cursors
 * and export. The check marks in the points menu are the record of what is shown: shownSignals
 * reads them, refreshRows makes the view's rows from them, and the export writes the same points.
 * While the window shows, a timer moves the view on and, as long as defaultChoice_ holds, picks
 * the points again from the code text. The trace and the setup fields are held by reference and
 * must outlive the window.
 */
#include "trace_window.h"

#include "engine/trace_points.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QToolButton>

namespace zendrell::ui {

namespace {

// A signal's row name: the point and its label, as the Labels & Events page
// has it.
QString rowName(const SetupFields& fields, int id)
{
    // A label of blanks counts as none, so the row then carries the point's name without the two
    // spaces.
    const QString label = traceSignalLabel(fields, id).trimmed();
    const QString point = traceSignalName(id);
    return label.isEmpty() ? point : point + QStringLiteral("  ") + label;
}

} // namespace

TraceWindow::TraceWindow(TraceRecorder& trace, const SetupFields& fields, QWidget* parent)
    : QWidget(parent, Qt::Window), trace_(trace), fields_(fields)
{
    setWindowTitle(QStringLiteral("Trace"));
    setObjectName(QStringLiteral("traceWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* points = new QToolButton;
    points->setText(QStringLiteral("&Points"));
    points->setPopupMode(QToolButton::InstantPopup);
    pointsMenu_ = new QMenu(points);
    points->setMenu(pointsMenu_);
    follow_ = new QPushButton(QStringLiteral("&Follow"));
    follow_->setCheckable(true);
    follow_->setChecked(true);
    follow_->setToolTip(QStringLiteral("Keep the newest changes in sight (End); scrolling back stops it"));
    auto* zoomIn = new QPushButton(QStringLiteral("Zoom &In"));
    auto* zoomOut = new QPushButton(QStringLiteral("Zoom &Out"));
    auto* clear = new QPushButton(QStringLiteral("&Clear"));
    auto* exportButton = new QPushButton(QStringLiteral("&Export VCD..."));
    for (QWidget* w : std::initializer_list<QWidget*>{points, follow_, zoomIn, zoomOut, clear, exportButton})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);

    view_ = new TraceView(trace_);
    auto* scroll = new QScrollArea;
    scroll->setWidget(view_);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    readings_ = new QLabel;
    readings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(readings_);

    // The order matters: useDefaultSignals sets check marks on the actions made here, and its
    // refreshRows needs view_ and readings_ to exist.
    buildPointsMenu();
    useDefaultSignals();
    readings_->setText(readingsText());

    connect(view_, &TraceView::cursorsChanged, this, [this] { readings_->setText(readingsText()); });
    // Button and view are wired both ways, so the End key or a drag back in time moves the button
    // as well. It ends after one round, because neither side signals when its state stays the
    // same.
    connect(view_, &TraceView::followingChanged, follow_, &QPushButton::setChecked);
    connect(follow_, &QPushButton::toggled, view_, &TraceView::setFollowing);
    // Zooms about the cursor, or about now when none is placed, so that the moment being looked at
    // keeps its pixel.
    connect(zoomIn, &QPushButton::clicked, this, [this] { view_->zoom(0.5, view_->xOf(view_->cursor().value_or(view_->nowUs()))); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { view_->zoom(2.0, view_->xOf(view_->cursor().value_or(view_->nowUs()))); });
    connect(clear, &QPushButton::clicked, this, [this] {
        // The recorder is cleared first, because traceCleared refreshes the view from the
        // recorder's clock and origin.
        trace_.clear();
        view_->traceCleared();
    });
    connect(exportButton, &QPushButton::clicked, this, &TraceWindow::chooseExportFile);
    // Live: the view moves on ten times a second while the window shows.
    live_.setInterval(100);
    connect(&live_, &QTimer::timeout, this, [this] {
        // The code may have changed since the last tick. Doing this ten times a second costs no
        // new rows, as refreshRows hands them on only when they differ.
        if (defaultChoice_)
            useDefaultSignals();
        view_->refresh();
    });
    resize(900, 520);
}

void TraceWindow::buildPointsMenu()
{
    QAction* byDefault = pointsMenu_->addAction(QStringLiteral("&Default (inputs, outputs and the points the code uses)"));
    connect(byDefault, &QAction::triggered, this, &TraceWindow::useDefaultSignals);
    pointsMenu_->addSeparator();
    // The actions are stored by signal id, which the other methods use as the index.
    for (int id = 0; id < TraceSignalCount; ++id) {
        QAction* a = pointsMenu_->addAction(traceSignalName(id));
        a->setCheckable(true);
        pointActions_[static_cast<std::size_t>(id)] = a;
        // Connected to triggered, not toggled: setChecked does not emit triggered, so the check
        // marks set by useDefaultSignals and showSignals do not end the default choice by this
        // route.
        connect(a, &QAction::triggered, this, [this] {
            defaultChoice_ = false;
            refreshRows();
        });
    }
}

// Each id is an index and must lie from 0 to TraceSignalCount - 1. The order given is not kept:
// {7, 2} shows 2 above 7, since the rows are read back in id order. A repeated id gives one row.
void TraceWindow::showSignals(const std::vector<int>& ids)
{
    defaultChoice_ = false;
    for (QAction* a : pointActions_)
        a->setChecked(false);
    for (int id : ids)
        pointActions_[static_cast<std::size_t>(id)]->setChecked(true);
    refreshRows();
}

void TraceWindow::useDefaultSignals()
{
    const std::vector<int> ids = defaultTraceSignals(fields_.code.text());
    for (QAction* a : pointActions_)
        a->setChecked(false);
    for (int id : ids)
        pointActions_[static_cast<std::size_t>(id)]->setChecked(true);
    // Set again here because this is also the way back from a choice made by hand.
    defaultChoice_ = true;
    refreshRows();
}

std::vector<int> TraceWindow::shownSignals() const
{
    std::vector<int> ids;
    for (int id = 0; id < TraceSignalCount; ++id)
        if (pointActions_[static_cast<std::size_t>(id)]->isChecked())
            ids.push_back(id);
    return ids;
}

void TraceWindow::refreshRows()
{
    std::vector<TraceView::Row> rows;
    for (int id : shownSignals())
        rows.push_back({id, rowName(fields_, id)});
    // The sizes are compared first, which keeps the index below within both lists. Unchanged rows
    // are not set again, sparing the view a new minimum height and a repaint on every tick.
    bool same = rows.size() == view_->rows().size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].signal == view_->rows()[i].signal && rows[i].name == view_->rows()[i].name;
    if (!same)
        view_->setRows(std::move(rows));
    readings_->setText(readingsText());
}

QString TraceWindow::readingsText() const
{
    const auto a = view_->cursor();
    const auto b = view_->secondCursor();
    if (!a && !b)
        return QStringLiteral("Click to place the cursor, right-click (or Shift+click) for the second cursor");
    QStringList parts;
    if (a)
        parts << QStringLiteral("Cursor %1").arg(traceTimeText(*a));
    if (b)
        parts << QStringLiteral("second cursor %1").arg(traceTimeText(*b));
    // The distance has no sign and picks its own unit: cursors at 12,000,000 and 12,000,500 µs,
    // both read in seconds, are "500 µs" apart.
    if (a && b)
        parts << QStringLiteral("between them %1").arg(traceTimeText(std::abs(*b - *a)));
    return parts.join(QStringLiteral(" · "));
}

QString TraceWindow::exportVcd(const QString& path) const
{
    const QByteArray vcd = traceToVcd(trace_, namedTraceSignals(fields_, shownSignals()), QDateTime::currentDateTime());
    // Written whole or not at all.
    QSaveFile file(path);
    // The tests run in order, so a failed open or a short write never reaches commit, and a file
    // already at that path keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(vcd) != vcd.size() || !file.commit())
        return file.errorString();
    return {};
}

void TraceWindow::chooseExportFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export VCD"), QStringLiteral("trace.vcd"),
                                                      QStringLiteral("Value Change Dump (*.vcd);;All files (*)"));
    // The path is empty when the dialog was cancelled.
    if (path.isEmpty())
        return;
    const QString error = exportVcd(path);
    if (!error.isEmpty())
        QMessageBox::critical(this, QStringLiteral("Zendrell"), QStringLiteral("Cannot write %1: %2.").arg(path, error));
}

void TraceWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer stood still while the window was hidden, so rows, labels and the left edge are
    // brought up to date before it starts again.
    if (defaultChoice_)
        useDefaultSignals();
    else
        refreshRows();
    view_->refresh();
    live_.start();
}

void TraceWindow::hideEvent(QHideEvent* event)
{
    // A hidden window needs no ticks; showEvent catches up on what was missed.
    live_.stop();
    QWidget::hideEvent(event);
}

} // namespace zendrell::ui
