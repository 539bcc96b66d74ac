// Text files read the same whatever their line ends: a file written on Windows (CR LF) gives
// every reader exactly what the same file with LF ends gives it.
#include "app/demo.h"
#include "app/demodata.h"
#include "app/entry.h"
#include "app/mainloop.h"
#include "cmdfixture.h"
#include "core/language/msgstore.h"
#include "file/file.h"
#include "support/scopedcwd.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

using cmdtest::rec;

namespace {

// Expects text with bare LF ends: "a\nb\n" becomes "a\r\nb\r\n", while an end that already had its
// CR would get a second one.
std::string withCrLf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Target of the parser test. The strings are pointers filled in by the parser, which is why the
// table marks them INDIRECT, while the number lies in the record itself.
struct TextRecord {
    char* name;
    char* text;
    int level;
};
// Each row ties a word in the file to a field by its offset; the empty row ends the table.
const ParseTableRow kTextRecordTable[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(TextRecord, name), 0, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(TextRecord, text), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(TextRecord, level), 0, nullptr, 0},
    {},
};

// Each reader method feeds the content to one real parser and flattens what came out into a
// string, so unlike results can be compared the same way. A reader runs twice in one test, first
// with LF and then with CR LF.
class TextFiles : public cmdtest::CommandTest {
public:
    // What the reader made of the file: a description to compare.
    using Reader = std::function<std::string(TextFiles&, const std::string& content)>;

    std::string keybinds(const std::string& content) {
        dir_.write("keybinds.txt", content);
        // Drops the binds of the previous read, so a bind that fails to load shows as "(none)".
        keybindClearProfile(keybindGameProfile());
        EXPECT_TRUE(keybind_loadFile(dir_.file("keybinds.txt").c_str(), true));
        const char* ctrlB = bound(48, 1);
        const char* f2 = bound(60, 0);
        std::string seen = std::string(ctrlB ? ctrlB : "(none)") + "|" + (f2 ? f2 : "(none)");
        // What a save writes back.
        EXPECT_TRUE(keybind_saveFile(dir_.file("saved.txt").c_str(), true));
        // The saved file is part of the description, so a CR kept inside a command would show
        // there too.
        return seen + "|" + vtrtest::readFile(dir_.file("saved.txt"));
    }
    std::string cmdline(const std::string& content) {
        static AppArgs args;
        const char* real[] = {"vtrclient", "-renderthread"};
        appBuildArgs(&args, content.c_str(), 2, real);
        std::string seen;
        for (int i = 0; i < args.argc; ++i) seen += std::string(args.argv[i]) + "|";
        // The switch stands last on its line in the test's text, so a CR left on the word would
        // keep it from matching and give "handler".
        return seen + (args.noExceptionHandler ? "no handler" : "handler");
    }
    std::string config(const std::string& content) {
        configTextExecute(content.c_str());
        const char* f9 = bound(67, 0);
        return std::to_string(g_maxFps) + "|" + (f9 ? f9 : "(none)");
    }
    std::string parserFile(const std::string& content) {
        // Written below data/ but opened as plain "rec.txt", so the file layer has to find it from
        // the working folder set on the next line.
        dir_.write("data/rec.txt", content);
        vtrtest::ScopedCwd cwd(dir_.path());
        fileResetForTests();
        TextRecord r{};
        Tokenizer* t = tokenizerCreateFile("rec.txt", false);
        EXPECT_NE(t, nullptr);
        // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
        // string, hence the explicit way out.
        if (!t) return "";
        ParserReadTokenizer(t, kTextRecordTable, &r, nullptr);
        tokenizerDestroy(t);
        // The strings are copied into the description before StructClearFields clears the record.
        std::string seen = std::string(r.name ? r.name : "") + "|" + (r.text ? r.text : "") + "|" +
                           std::to_string(r.level);
        StructClearFields(kTextRecordTable, &r);
        fileResetForTests();
        return seen;
    }
    std::string messages(const std::string& content) {
        MessageStore* store = msCreate(false);
        messageStoreParseFile(store, 0, content.c_str(), "texts/English/test.ms");
        std::string seen = std::to_string(msMessageCount(store));
        for (const char* key : {"Alpha", "Beta", "Gamma"}) {
            // A key that is not found becomes "(none)", so a lost message shows as a difference
            // and no null pointer reaches the string.
            const char* text = msFindMessage(store, key);
            seen += std::string("|") + (text ? text : "(none)");
        }
        destroyMessageStore(store);
        return seen;
    }
    std::string demo(const std::string& content) {
        // The reader takes a writable buffer, so it gets its own copy and the caller's text stays
        // as it is.
        std::string text = content;
        EXPECT_TRUE(demoReadText(text.data(), int(text.size()), "test.vtrdemo"));
        const DemoData& d = demoData();
        std::string seen = std::string(d.map) + "|" + std::to_string(d.timeOfDay) + "|" +
                           std::to_string(d.subjects.size()) + "|" + std::to_string(d.lastTime);
        for (const auto& s : d.subjects)
            for (const DemoKeyframe& k : s->keys) seen += "|" + k.name;
        // The demo data is global, and the second read must not find the first one's subjects in
        // it.
        demoDataClear();
        return seen;
    }

protected:
    vtrtest::TempDir dir_;
};

TEST_F(TextFiles, WindowsLineEndsReadAsLineFeeds) {
    struct Case {
        const char* what;
        std::string content;  // with LF ends
        Reader read;
    };
    // The line ends fall where a stray CR could stick: after a closing quote, after a bare word or
    // number, and inside the << >> blocks that span lines. A pointer to a member function fits
    // Reader because std::function passes the first argument as the object.
    const Case cases[] = {
        {"keybinds.txt", "CTRL+B \"say b c\"\nF2 \"second\"\n", &TextFiles::keybinds},
        {"cmdline.txt", "-console -project VtrLive\nnoExceptionHandler\n", &TextFiles::cmdline},
        {"config.txt", "maxfps 45\nbind F9 \"say hello there\"\n", &TextFiles::config},
        {"a text parser file", "Name \"Vera Viri\"\nText <<\nfirst line\nsecond line\n>>\nLevel 7\n",
         &TextFiles::parserFile},
        {"a message store",
         "// the test's messages\n\"Alpha\", \"First text\"\n\n\"Beta\", <<two\nlines>>\n\"Gamma\", \"third\"\n",
         &TextFiles::messages},
        {"a demo", "1 0 Version 2\n0 0 Map \"maps/Vekkori Bay.txt\"\n0 0 Time 6.5\n0 5 NEW Zelbari\n"
                   "3 5 POS 1 2 3\n",
         &TextFiles::demo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so an error is reported under the file kind that caused it.
        vtrtest::ErrorCapture errors;
        const std::string lf = c.read(*this, c.content);
        const std::string crlf = c.read(*this, withCrLf(c.content));
        // No expected value is written down: the LF result is the measure for the CR LF one.
        EXPECT_EQ(crlf, lf);
        // An error raised by either read fails the test, even when both descriptions agree.
        for (const std::string& e : errors.texts()) ADD_FAILURE() << e;
    }
}

}  // namespace
