/*
 * Helpers shared by the drawing tests: scene builders, colour checks and a scratch folder. Box and
 * Label make a child node, place it within its parent, attach one image or text and return the
 * node, so a test can change it later. Near and Describe round colour channels to bytes in the
 * same way, so a printed colour shows the values that were compared.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/Node.h"
#include "platform/Types.h"
#include "platform/sdl/Renderer.h"

namespace fronttest {

// SUDOKU_ASSETS has to be a string literal, because it joins the paths by literal concatenation.
inline engine::RendererAssets Assets() {
    return {SUDOKU_ASSETS "/fonts/DejaVuSans.ttf", SUDOKU_ASSETS "/fonts/DejaVuSans-Bold.ttf", SUDOKU_ASSETS "/pictures"};
}

inline const engine::Color kInk = engine::Color::Bytes(20, 20, 20);

// A filled, maybe rounded rectangle and a line of text: what most scenes here are made of.
inline engine::Node* Box(engine::Node& parent, const char* name, engine::Rect r, engine::Color c, float radius = 0) {
    engine::Node* n = parent.CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    auto& img = n->AddImage();
    img.SetColor(c);
    img.SetCornerRadius(radius);
    return n;
}

inline engine::Node* Label(engine::Node& parent, const char* name, engine::Rect r, const std::string& text, float size = 60) {
    engine::Node* n = parent.CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    auto& t = n->AddText();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(kInk);
    return n;
}

// Colours compared as bytes, with a little room for blending round-off.
inline bool Near(engine::Color a, engine::Color b, int tolerance = 3) {
    // Rounds to the nearest byte: 0.5 gives 128, so with a tolerance of 3 the values 125 to 131
    // match. Alpha takes no part.
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return std::abs(byte(a.r) - byte(b.r)) <= tolerance && std::abs(byte(a.g) - byte(b.g)) <= tolerance &&
           std::abs(byte(a.b) - byte(b.b)) <= tolerance;
}

inline std::string Describe(engine::Color c) {
    auto byte = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
    return "(" + byte(c.r) + "," + byte(c.g) + "," + byte(c.b) + ")";
}

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    // Needs a running test, since current_test_info() is null outside one. The process id keeps
    // parallel runs of one test apart.
    TempDir() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("sudoku-front-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload does not throw on a failed removal; an exception leaving a
        // destructor would end the whole run.
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace fronttest
