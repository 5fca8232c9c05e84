#pragma once

// A fresh, empty home folder for as long as the object lives: HOME and
// XDG_CONFIG_HOME point into it and XDG_MUSIC_DIR is unset, so the user's
// Music folder, and every file the product keeps there, lies inside it. The
// previous values come back and the folder is deleted at the end.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorl::test
{

class TempHome
{
public:
    TempHome()
        // A fresh name of its own: CTest runs cases as parallel processes,
        // and picking "the next free name" is not atomic between them.
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("karvelin-home-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        set("HOME", folder.getFullPathName().toStdString());
        set("XDG_CONFIG_HOME", folder.getChildFile(".config").getFullPathName().toStdString());
        set("XDG_MUSIC_DIR", std::nullopt);
    }

    ~TempHome()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            apply(it->first, it->second);
        folder.deleteRecursively();
    }

    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The user's Music folder inside this home.
    juce::File music() const { return folder.getChildFile("Music"); }

    const juce::File folder;

private:
    void set(const char* name, std::optional<std::string> value)
    {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

    static void apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace vorl::test
