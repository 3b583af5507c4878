#pragma once

#include "labels/colour_chooser.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QColorDialog;

namespace zendrell::ui {

// The label colour buttons' chooser: a modal QColorDialog over the main
// window, opened on the colour it is given.
class QtColourChooser final : public ColourChooser {
public:
    explicit QtColourChooser(QWidget* parent) : parent_(parent) {}

    std::optional<ColourValue> chooseColour(ColourValue start) override;

    // Called with the dialog just before it runs (tests answer it from here).
    std::function<void(QColorDialog&)> beforeShow;

private:
    QPointer<QWidget> parent_;
};

} // namespace zendrell::ui
