/*
 * Checks the templates helpers: which folder holds templates, which entries in it are offered, how
 * a menu label is worded, and how a new file is made from a template. Each test makes its own
 * TempFolder and uses ScopedEnv to set HOME or XDG_TEMPLATES_DIR only for its scope, so
 * templates_folder and the creation calls see the test's folders. Creation is checked through
 * new_from_template, which returns the path with a localized status, and through
 * new_from_template_action, which returns the path alone.
 */
#include "fileops/templates.h"

#include <gtest/gtest.h>

#include "i18n/i18n.h"
#include "test_folder.h"

namespace files::fileops {
namespace {

using files::testing::TempFolder;
using testing::read_file;
using testing::ScopedEnv;
using testing::write_file;

TEST(Templates, FolderComesFromTheTrimmedVariableOrHome) {
  TempFolder home;
  ScopedEnv home_env("HOME", home.path().native());
  {
    // Spaces and a tab around the value are stripped but the inner space stays, so the folder is
    // used exactly as written.
    ScopedEnv templates("XDG_TEMPLATES_DIR", "  /srv/My Templates \t");
    EXPECT_EQ(templates_folder(), std::filesystem::path("/srv/My Templates"));
  }
  {
    // A value of blanks only trims to nothing and counts as unset, so the folder falls back to
    // Templates under HOME.
    ScopedEnv templates("XDG_TEMPLATES_DIR", "   ");
    EXPECT_EQ(templates_folder(), home / "Templates");
  }
  {
    // nullopt makes ScopedEnv unset the variable for this scope, which gives the same fallback as
    // a blank value.
    ScopedEnv templates("XDG_TEMPLATES_DIR", std::nullopt);
    EXPECT_EQ(templates_folder(), home / "Templates");
  }
}

TEST(Templates, OnlyVisibleRegularFilesAreOfferedInPathOrder) {
  TempFolder dir;
  write_file(dir / "Letter.odt", "letter");
  write_file(dir / "Empty", "");
  write_file(dir / "b.txt", "b");
  write_file(dir / ".hidden.txt", "h");
  std::filesystem::create_directory(dir / "Sub");
  write_file(dir / "Sub/nested.txt", "n");
  std::filesystem::create_symlink("Letter.odt", dir / "Link.odt");

  // The expected order is byte-wise path order, so "Empty" and "Letter.odt" come before "b.txt".
  // The hidden file, the subfolder and the symlink are left out, while the empty regular file is
  // kept.
  EXPECT_EQ(list_templates(dir.path()),
            (std::vector<std::filesystem::path>{dir / "Empty", dir / "Letter.odt", dir / "b.txt"}));
  EXPECT_TRUE(list_templates(dir / "missing").empty());
  // The label drops the extension. A dot file with no other dot keeps its whole name.
  EXPECT_EQ(template_label(dir / "Letter.odt"),
            i18n::t_args("files-new-from-template", {{"name", "Letter"}}));
  EXPECT_EQ(template_label(dir / ".profile"),
            i18n::t_args("files-new-from-template", {{"name", ".profile"}}));
}

TEST(Templates, NewFileFromTemplateCopiesWithNumberedNames) {
  TempFolder templates;
  TempFolder work;
  write_file(templates / "Letter.odt", "letter");
  ScopedEnv env("XDG_TEMPLATES_DIR", templates.path().native());

  // The work folder is empty, so the first copy takes the template's own name.
  auto first = new_from_template(templates / "Letter.odt", work.path());
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->path, work / "Letter.odt");
  EXPECT_EQ(first->status, i18n::t("files-created-file"));
  // The name is now taken, so the number goes before the extension, the same way copy_into numbers
  // names.
  auto second = new_from_template_action(templates / "Letter.odt", work.path());
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, work / "Letter 2.odt");
  EXPECT_EQ(read_file(*second), "letter");

  // The action form gives a plain reason, while new_from_template wraps the system's error text in
  // the localized failure message.
  EXPECT_EQ(new_from_template_action(templates / "Gone.odt", work.path()).error(),
            "the template is no longer available");
  auto failed = new_from_template(templates / "Gone.odt", work.path());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            i18n::t_args("files-new-file-failed", {{"error", "No such file or directory"}}));
}

}  // namespace
}  // namespace files::fileops
