#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "standin/Host.h"

namespace quillfen::standin {
class Application;
}

namespace quillfen::testing {

// Colours as the host holds them: red in the low byte.
inline constexpr long kRed = 0x0000FF;
inline constexpr long kGreen = 0x00FF00;
inline constexpr long kBlue = 0xFF0000;
inline constexpr long kWhite = 0xFFFFFF;
// A white pixel of a picture the stand-in draws.
inline constexpr uint32_t kWhitePixel = 0xFFFFFF;

// The number of the error the call raised; 0 when it raised none.
long ErrorOf(const std::function<void()>& call);

// A fresh stand-in host per test: its own temporary per-user, documents,
// temporary and install folders (the install folder holds a copy of the
// repository's install files), the host installed as the platform's
// services and connected as the add-in's application, a fixed clock and a
// reset error handler. At the end it checks that screen updating and event
// delivery are on again and that every scripted answer was used.
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Host& host() { return *host_; }
    standin::Application& app();
    // Replaces the host by one of another version (same folders).
    void RestartHost(const std::string& version, bool openWorkbook = true);

    std::string AppDataFolder() const { return (root_ / "appdata").string(); }
    std::string DocumentsFolder() const { return (root_ / "documents").string(); }
    std::string InstallFolder() const { return (root_ / "install").string(); }
    std::string TempFolder() const { return (root_ / "temp").string(); }
    // The per-user data folder the add-in keeps its files in.
    std::string UserFolder() const { return AppDataFolder() + "/Dovrane/Quillfen"; }

    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& bytes);
    static std::string ResourcesDir();

    // The version the host is made with; a fixture may choose another.
    virtual std::string InitialVersion() const { return "16.0"; }
    // Where the host keeps its registry settings store; empty: in memory.
    virtual std::string SettingsFile() const { return ""; }

private:
    void MakeHost(const std::string& version, bool openWorkbook);
    std::filesystem::path root_;
    std::unique_ptr<standin::Host> host_;
};

}  // namespace quillfen::testing
