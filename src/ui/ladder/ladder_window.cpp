/*
 * Shows the controller's program as a ladder in its own window, with zoom buttons, a state text
 * and an SVG export. refresh() builds a diagram from the code, the fields and the controller and
 * hands it to the LadderView; a timer repeats this while the window is shown. When nothing runs, a
 * number made from the field revisions tells whether a rebuild is needed. The export takes the
 * diagram the view holds, lays it out again for paper and passes any error back as text.
 */
#include "ladder_window.h"

#include "engine/controller.h"
#include "files/atomic_write.h"
#include "setup/setup_model.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgGenerator>

namespace zendrell::ui {

LadderWindow::LadderWindow(const Controller& controller, const SetupFields& fields, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller), fields_(fields)
{
    setWindowTitle(QStringLiteral("Ladder"));
    setObjectName(QStringLiteral("ladderWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* zoomIn = new QPushButton(QStringLiteral("Zoom &In"));
    auto* zoomOut = new QPushButton(QStringLiteral("Zoom &Out"));
    auto* actual = new QPushButton(QStringLiteral("&Actual Size"));
    auto* exportButton = new QPushButton(QStringLiteral("&Export SVG..."));
    for (QPushButton* b : {zoomIn, zoomOut, actual, exportButton}) {
        // Reached by Tab but not by a click, so that after a zoom by mouse the arrow keys still
        // move through the rungs.
        b->setFocusPolicy(Qt::TabFocus);
        bar->addWidget(b);
    }
    bar->addStretch();
    state_ = new QLabel;
    state_->setObjectName(QStringLiteral("ladderState"));
    bar->addWidget(state_);
    layout->addLayout(bar);

    view_ = new LadderView;
    scroll_ = new QScrollArea;
    scroll_->setWidget(view_);
    // The view sets its own size in relayout(); the scroll area must leave it alone and scroll
    // over it.
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Base);
    layout->addWidget(scroll_, 1);
    setFocusProxy(view_);

    connect(zoomIn, &QPushButton::clicked, view_, [this] { view_->zoomBy(1.25); });
    connect(zoomOut, &QPushButton::clicked, view_, [this] { view_->zoomBy(0.8); });
    connect(actual, &QPushButton::clicked, view_, [this] { view_->setZoom(1.0); });
    connect(exportButton, &QPushButton::clicked, this, &LadderWindow::chooseExportFile);
    connect(view_, &LadderView::lineSelected, this, &LadderWindow::lineSelected);
    connect(view_, &LadderView::lineActivated, this, &LadderWindow::lineActivated);
    // Ctrl with +, - and 0 zoom wherever the focus is in the window.
    auto shortcut = [this](QKeySequence keys, auto act) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, act);
    };
    shortcut(QKeySequence::ZoomIn, [this] { view_->zoomBy(1.25); });
    shortcut(QKeySequence::ZoomOut, [this] { view_->zoomBy(0.8); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { view_->setZoom(1.0); });

    live_.setInterval(IntervalMs);
    connect(&live_, &QTimer::timeout, this, &LadderWindow::refresh);
    resize(900, 620);
    refresh();
}

// Folds the revisions into one number that depends on their order. From a code revision of 2,
// label revisions 1 and 0 give (2 * 31 + 1) * 31 + 0 = 1953, while 0 and 1 give 1923. Unsigned
// arithmetic wraps on overflow, which does no harm here.
unsigned LadderWindow::idleSignature() const
{
    unsigned s = fields_.code.revision();
    for (const Field& f : fields_.inputLabels)
        s = s * 31 + f.revision();
    for (const Field& f : fields_.outputLabels)
        s = s * 31 + f.revision();
    for (const Field& f : fields_.messages)
        s = s * 31 + f.revision();
    for (const Field& f : fields_.timerPresets)
        s = s * 31 + f.revision();
    for (const Field& f : fields_.counterPresets)
        s = s * 31 + f.revision();
    return s;
}

void LadderWindow::refresh()
{
    const bool live = controller_.controls().running();
    // Idle, the drawing changes only with the code and the labels.
    if (!live && !drawnLive_ && drawn_ && idleSignature() == drawnSignature_)
        return;
    drawn_ = true;
    drawnLive_ = live;
    drawnSignature_ = idleSignature();
    const QStringList code = codeLines(fields_.code.text());
    view_->setDiagram(ladderDiagram(explainProgram(controller_), code, fields_, live));
    state_->setText(live ? QStringLiteral("Running: power in the lamp colour") : QStringLiteral("Stopped"));
}

QByteArray LadderWindow::svg() const
{
    const LadderDiagram& diagram = view_->diagram();
    const QFont font = view_->font();
    // Measured with the view's plain font, not drawingFont(), so the zoom on the screen does not
    // alter the exported drawing.
    const LadderGeometry geometry(diagram, font);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // The font measures as on the screen, so that the texts fit their cells.
    generator.setResolution(view_->logicalDpiY());
    generator.setSize(QSize(geometry.width(), geometry.height()));
    generator.setViewBox(QRect(0, 0, geometry.width(), geometry.height()));
    generator.setTitle(QStringLiteral("Ladder"));
    generator.setDescription(QStringLiteral("The program as ladder rungs, drawn by Zendrell"));
    {
        // The painter has to end before the buffer is read, since the generator completes its
        // document when painting ends; hence the inner block. The -1 leaves out the selection.
        QPainter p(&generator);
        paintLadder(p, diagram, geometry, LadderStyle::forPaper(font), -1,
                    QRect(0, 0, geometry.width(), geometry.height()));
    }
    return buffer.data();
}

QString LadderWindow::exportSvg(const QString& path) const
{
    // Written whole or not at all.
    return replaceFileAtomically(path, svg()).value_or(QString());
}

void LadderWindow::chooseExportFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export SVG"), QStringLiteral("ladder.svg"),
                                                      QStringLiteral("SVG drawing (*.svg);;All files (*)"));
    // A cancelled dialog returns an empty path.
    if (path.isEmpty())
        return;
    const QString error = exportSvg(path);
    if (!error.isEmpty())
        QMessageBox::critical(this, QStringLiteral("Zendrell"), QStringLiteral("Cannot write %1: %2.").arg(path, error));
}

void LadderWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Makes the next refresh unconditional, whatever the signature says, and it runs before the
    // timer starts so that the first drawing does not wait 100 ms.
    drawn_ = false;
    refresh();
    live_.start();
}

void LadderWindow::hideEvent(QHideEvent* event)
{
    live_.stop();
    QWidget::hideEvent(event);
}

} // namespace zendrell::ui
