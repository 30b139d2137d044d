#include "common/Texts.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/Failure.h"

namespace qm {
namespace {

TEST(Texts, FillPutsTheValuesInTheirPlaces) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // A translation may reorder the values (%N$s); a value is never read as a pattern.
    for (const Case& c : {
             Case{"Quit %s?", "Quit Quillmere?"},
             Case{"%s %s is now available", "Quillmere 1.2 is now available"},
             Case{"%2$s, %1$s", "1.2, Quillmere"},
             Case{"100%% %s", "100% Quillmere"},
             Case{"%s %s %s", "Quillmere 1.2 "},
             Case{"trailing %", "trailing %"},
             Case{"%d stays", "%d stays"},
         }) {
        EXPECT_EQ(Texts::fill(c.pattern, {"Quillmere", "1.2"}), c.expected) << c.pattern;
    }
    EXPECT_EQ(Texts::fill("Quit %s?", {"%s%1$s"}), "Quit %s%1$s?");
}

TEST(Texts, TheLanguageIsTheCataloguesOwnAsABcp47Tag) {
    struct Case {
        const char* header;
        const char* expected;
    };
    for (const Case& c : {
             Case{"Project-Id-Version: Quillmere\nLanguage: fr\nMIME-Version: 1.0\n", "fr"},
             Case{"Language: pt_BR\n", "pt-BR"},
             Case{"Language: sr@latin\n", "sr"},
             Case{"Language: de.UTF-8\n", "de"},
             Case{"Language: \n", "en"},
             Case{"Language-Team: French\n", "en"},
             Case{"", "en"},
         }) {
        EXPECT_EQ(Texts::languageOfHeader(c.header), c.expected) << c.header;
    }
}

// The build tree's own catalogues, under the locales the player could have.
class TextsInALocale : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* language = std::getenv("LANGUAGE");
        savedLanguage_ = language != nullptr ? std::optional<std::string>(language) : std::nullopt;
        Texts::bind(QM_TEST_APPLICATION_FOLDER);
    }
    void TearDown() override {
        if (savedLanguage_) {
            ::setenv("LANGUAGE", savedLanguage_->c_str(), 1);
        } else {
            ::unsetenv("LANGUAGE");
        }
        std::setlocale(LC_ALL, "C");
    }
    // C.UTF-8 is built into the C library, so no locale need be generated for these.
    static void choose(const char* locale, const char* language) {
        ::setenv("LANGUAGE", language, 1);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        // gettext reads LANGUAGE again only once told something changed, as setting the domain
        // does.
        textdomain(textdomain(nullptr));
    }

  private:
    std::optional<std::string> savedLanguage_;
};

TEST_F(TextsInALocale, TheCatalogueOfThePlayersLanguageIsChosen) {
    struct Case {
        const char* locale;
        const char* language;
        const char* quit;
        const char* tag;
    };
    for (const Case& c : {
             Case{"C.UTF-8", "fr", "Quitter", "fr"},
             Case{"C.UTF-8", "pt_BR", "Sair", "pt-BR"},
             Case{"C.UTF-8", "pt_PT:ja", "終了", "ja"},  // no pt_PT: the next in the list
             Case{"C.UTF-8", "de_AT", "Beenden", "de"},  // de_AT falls back to de
             Case{"C.UTF-8", "xx", "Quit", "en"},        // no catalogue: the English
             Case{"C.UTF-8", "en", "Quit", "en"},
             Case{"C", "fr", "Quit", "en"},  // under C and POSIX, LANGUAGE is not read
             Case{"POSIX", "fr", "Quit", "en"},
         }) {
        choose(c.locale, c.language);
        EXPECT_EQ(tr("Quit"), c.quit) << c.locale << " " << c.language;
        EXPECT_EQ(Texts::language(), c.tag) << c.locale << " " << c.language;
    }
}

TEST_F(TextsInALocale, ATextNoCatalogueHasStaysEnglish) {
    choose("C.UTF-8", "fr");
    EXPECT_EQ(tr("No catalogue has this"), "No catalogue has this");
    EXPECT_EQ(tr(""), "");
    EXPECT_EQ(Texts::fill(tr("Quit %s?"), {"Quillmere"}), "Quitter Quillmere\u00a0?");
}

TEST_F(TextsInALocale, AFailureIsShownInThePlayersLanguageAndLoggedInEnglish) {
    choose("C.UTF-8", "fr");
    Failure refused(translatable("the update archive was refused: %s"),
                    {Failure(translatable("%s is a hard link"), {"\"bin/game\""})});
    EXPECT_EQ(refused.description(), "the update archive was refused: \"bin/game\" is a hard link");
    EXPECT_EQ(refused.shown(),
              "l'archive de mise \u00e0 jour a \u00e9t\u00e9 refus\u00e9e\u00a0: \"bin/game\" est "
              "un lien "
              "physique");
    // The system's words are the C library's English in the log, whatever the locale.
    Failure locked(translatable("couldn't lock %s: %s"), {"/s", Failure::ofSystemError(EACCES)});
    EXPECT_EQ(locked.description(), "couldn't lock /s: Permission denied");
}

}  // namespace
}  // namespace qm
