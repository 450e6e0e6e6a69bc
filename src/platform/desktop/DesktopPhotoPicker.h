#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Pictures.h"

namespace engine {

// The desktop's gallery: the file chooser of zenity, or of kdialog when zenity is missing, run
// straight (no shell) on a worker thread. A second pick while one is open is answered as
// cancelled.
class DesktopPhotoPicker : public PhotoPicker {
public:
    void PickImage(const std::string& mimeType, const std::string& title, Done done) override;

    // The choosers tried in order, each an argument list; the first that runs answers.
    static std::vector<std::vector<std::string>> Choosers(const std::string& title);
    // Runs one chooser: the chosen path, or nothing on cancel. `ran` is false when the program
    // could not be started.
    static std::optional<std::string> Run(const std::vector<std::string>& argv, bool& ran);

private:
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace engine
