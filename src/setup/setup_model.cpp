/*
 * Ties the watched fields to one change handler, which derives the program's name from its path
 * and marks the program unsaved. The calendar fields are not hooked up here.
 */
#include "setup_model.h"

#include <QFileInfo>

namespace zendrell {

SetupModel::SetupModel()
{
    // Captures this, which stays valid because the base forbids copying and so moving the model.
    const auto edited = [this] { programEdited(); };
    code.onChange = edited;
    soundFile.onChange = edited;
    for (int k = 1; k <= 5; ++k) {
        inputLabels[static_cast<std::size_t>(k)].onChange = edited;
        messages[static_cast<std::size_t>(k)].onChange = edited;
    }
    for (int k = 1; k <= 8; ++k)
        outputLabels[static_cast<std::size_t>(k)].onChange = edited;
    for (int k = 1; k <= 4; ++k) {
        timerPresets[static_cast<std::size_t>(k)].onChange = edited;
        counterPresets[static_cast<std::size_t>(k)].onChange = edited;
    }
    flash.onChange = edited;
}

void SetupModel::programEdited()
{
    // "plant.north.prg" is "plant.north": only the last extension goes.
    fileLabel.set(code.text().isEmpty() ? QString() : QFileInfo(programPath).completeBaseName());
    programSaved = false;
}

} // namespace zendrell
