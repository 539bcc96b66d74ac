// The login screen's share of the run folder: flat-colour interface art of the sizes its layout
// uses, and the texts of the message keys it shows, so that a fresh clone starts on a working
// login screen, and the backdrop of the front end's later screens.
#pragma once

#include "renderer/texkit.h"

#include <cstdint>
#include <string>

namespace loginart {

struct FlatArt {
    const char* name;  // the texture's name in the interface folder
    int width, height;
    uint8_t r, g, b;
};

// The "white" entry tints every flat sprite; the background fills the reference screen.
inline constexpr FlatArt kArt[] = {
    {"white", 8, 8, 255, 255, 255},
    {"VTR_LogInScreen_Background", 1024, 768, 18, 30, 52},
    {"VTR_LogInScreen_Background_UK", 1024, 768, 18, 30, 52},
    // The character select's (and the creation screens') backdrop: it hides whatever scene is
    // loaded behind the front end, the login scene's sky on the way back from a map included.
    {"background", 1024, 768, 18, 30, 52},
    {"loginscreen_typefield", 342, 30, 54, 66, 84},
    {"loginscreen_checkfield", 13, 13, 70, 80, 96},
    {"loginscreen_checkfield_selected", 13, 13, 120, 190, 90},
};

// One art file: a header of the art's size over a flat DXT1 image (every 4 x 4 block the same
// two-word colour with all indices 0), small on disk at any size.
inline textest::Bytes artFile(const FlatArt& art) {
    textest::Header header;
    header.width = art.width;
    header.height = art.height;
    const uint16_t c = uint16_t((art.r >> 3) << 11 | (art.g >> 2) << 5 | (art.b >> 3));
    const int blocks = ((art.width + 3) / 4) * ((art.height + 3) / 4);
    textest::Bytes data;
    for (int i = 0; i < blocks; ++i)
        data.insert(data.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0});
    return textest::textureFile(header, std::string("interface/") + art.name, {},
                                textest::ddsPayload(textest::dxt(textest::kFourDxt1), art.width, art.height, 1, data));
}

// The standard button's pieces ("GenericButton_rest_<piece>_<layer>"): a white body that the
// button tints, a darker bottom edge, a faint top highlight and a soft drop shadow. Without them
// every layer falls back to the 8 x 8 white and a button shrinks to a white bar under its text.
inline constexpr int kButtonHeight = 30;
inline constexpr struct {
    const char* piece;
    int width;
} kButtonPieces[] = {{"L", 8}, {"MID", 16}, {"R", 8}};
inline constexpr const char* kButtonLayers[] = {"meat", "shadow", "highlight", "dropshadow"};

// One button layer as an uncompressed BGRA image: its alpha is what lets the upper layers show
// the body through them.
inline textest::Bytes buttonFile(const char* piece, int width, const char* layer) {
    const std::string kind = layer;
    textest::Bytes data;
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t grey = 255, alpha = 255;
            if (kind == "shadow") grey = 0, alpha = y >= kButtonHeight - 4 ? uint8_t(40 * (y - kButtonHeight + 5)) : 0;
            else if (kind == "highlight") alpha = y < 3 ? 70 : 0;
            else if (kind == "dropshadow") grey = 0, alpha = 96;
            data.insert(data.end(), {grey, grey, grey, alpha});
        }
    textest::Header header;
    header.width = width;
    header.height = kButtonHeight;
    const std::string name = std::string("GenericButton_rest_") + piece + "_" + layer;
    return textest::textureFile(header, "interface/" + name, {},
                                textest::ddsPayload(textest::rgba8888(), width, kButtonHeight, 1, data));
}

// "texts/English/menuMessages.ms": key, text.
inline constexpr const char* kMessages[][2] = {
    {"AccountString", "Account name"},
    {"PasswordString", "Password"},
    {"RememberAccountName", "Remember account name"},
    {"LinkToExistingAccountString", "Link an existing account"},
    {"LoginString", "Log in"},
    {"ExitString", "Exit"},
    {"CreateAccountString", "Create an account"},
    {"ManageAccountString", "Manage your account"},
    {"SettingsString", "Settings"},
    {"OkString", "OK"},
    {"YesString", "Yes"},
    {"NoString", "No"},
    {"CancelString", "Cancel"},
    {"AccountInfoRequired", "Enter your account name and password."},
    {"AuthConnectFail", "The account server cannot be reached."},
    {"AuthTimeout", "The account server did not answer."},
    {"LoginTimedOutText", "The character server is gone. Return to the login screen?"},
    {"LoginTimedOutTextSeconds", "The character server has not answered for %d seconds. Return to the login screen?"},
    {"LostConnToDB", "The connection to the character server was lost."},
    {"UltraModeCapableText", "This card can show the finest graphics. Which do you prefer?"},
    {"ChooseUltraModeLow", "Faster"},
    {"ChooseUltraModeHigh", "Finer"},
    {"SafeModeWarning1", "Safe mode"},
    {"SafeModeWarning2", "The game runs with its safest graphics settings."},
    {"SafeModeWarning3", "Change them in Settings once the game runs well."},
};

inline std::string messageFile() {
    std::string text;
    for (const auto& m : kMessages) text += std::string("\"") + m[0] + "\", \"" + m[1] + "\"\r\n";
    return text;
}

}  // namespace loginart
