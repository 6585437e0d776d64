// Macro table: sections and orders, listing, substitution, argument items
// and key=value items.
#include "macros/macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "macros/macro_test_util.h"

namespace {

// A definition as "$$" makes it; a nullptr value removes the macro.
struct Def {
  // The macro's name as written; parameter lists such as "f(a,b)" are part of it, and names longer
  // than 79 characters are cut when stored.
  std::string name;
  const char* value;
};

// Defines every macro in the file section, oldest first.
void define_all(MacroTable& table, const std::vector<Def>& defs) {
  // Closing the command-line section first puts every definition in the file section, where
  // MacFind looks and where a redefinition of an existing name changes it in place.
  MacCloseCmdLine(table);
  // Each new macro goes in front of the older ones, so the last definition here is the first one
  // substitution applies.
  for (const Def& d : defs) MacDefine(table, d.name.c_str(), d.value);
}

// Copies at most kMacTextSize - 1 bytes into the zero-filled buffer, so the text always ends in a
// terminator; the result is read back up to that terminator.
std::string subst(MacroTable& table, const std::string& in) {
  std::vector<char> buffer(kMacTextSize, '\0');
  std::memcpy(buffer.data(), in.data(), std::min(in.size(), kMacTextSize - 1));
  // "PA" only labels the trace lines; with flags 0 nothing is printed.
  MacSubst(table, buffer.data(), "PA", /*debugFlags=*/0);
  return buffer.data();
}

// "name=value" (or "name" for a macro without a value) in substitution
// order; also checks that every `prev` agrees with the forward links.
std::vector<std::string> walk(const MacroTable& table) {
  std::vector<std::string> out;
  // Command-line macros come first when there are any, and their chain runs on into the file
  // section, so one walk lists both sections in the order substitution uses.
  for (const MacEntry* e = table.cmdHead ? table.cmdHead : table.fileHead; e;
       e = e->next) {
    // Only the very first entry has no prev.
    if (e->prev) {
      EXPECT_EQ(e->prev->next, e) << e->name;
    }
    // An entry whose value is null, as a definition with "" leaves it, is listed by its name
    // alone.
    out.push_back(e->value ? std::string(e->name) + "=" + e->value
                           : std::string(e->name));
  }
  return out;
}

// One substitution check: `what` labels a failure, `defs` go through define_all in order, and `in`
// must become `expected`.
struct SubstCase {
  const char* what;
  std::vector<Def> defs;
  std::string in;
  std::string expected;
};

TEST(MacSubstTest, Cases) {
  const std::string x90(90, 'x');
  const std::string a39(39, 'a'), a40(40, 'a');
  // Each macro is applied across the whole text in turn, newest first. Text it inserts is not
  // scanned by the same macro again, but every macro applied after it sees that text. For example,
  // with b defined after a, "$b" becomes "$a" and then "A".
  const SubstCase cases[] = {
      {"prefix, newer a first", {{"abc", "ABC"}, {"a", "A"}}, "$abcd", "Abcd"},
      {"prefix, newer abc first", {{"a", "A"}, {"abc", "ABC"}}, "$abcd", "ABCd"},
      {"home directory", {{"sHome", "data/"}}, "IF$sHomeinc.hgl", "IFdata/inc.hgl"},
      {"inserted text not rescanned", {{"x", "[$x]"}}, "$x", "[$x]"},
      {"empty name first takes every $", {{"a", "A"}, {"", "5"}}, "$a$$b", "5a55b"},
      {"empty name after a", {{"", "5"}, {"a", "A"}}, "$a$$b", "A55b"},
      {"later macro applied to inserted text", {{"a", "A"}, {"b", "$a"}},
       "$b", "A"},
      {"earlier macro not applied to inserted text", {{"b", "$a"}, {"a", "A"}},
       "$b", "$a"},
      {"recursion through values", {{"y", "$x"}, {"x", "$y"}}, "$x", "$x"},
      {"no value", {{"e", ""}}, "1$e,2", "1,2"},
      {"redefined in place", {{"x", "1"}, {"x", "2"}}, "$x", "2"},
      {"removed", {{"x", "1"}, {"x", nullptr}}, "$x", "$x"},
      {"two arguments", {{"f(a,b)", "$a-$b"}}, "$f(1,2)", "1-2"},
      {"missing argument", {{"f(a,b)", "$a-$b"}}, "$f(1)", "1-$b"},
      {"blank parameter", {{"f(a, b)", "$a+$ b"}}, "$f(1,2)", "1+2"},
      {"blank parameter not met", {{"f(a, b)", "$a+$b"}}, "$f(1,2)", "1+$b"},
      {"parameter by prefix", {{"f(a)", "$ab"}}, "$f(1)", "1b"},
      {"quotes, brackets, parentheses", {{"f(s,t,u)", "<$s|$t|$u>"}},
       "$f(\"a,b\",g[1,2],h(3,4))", "<\"a,b\"|g[1,2]|h(3,4)>"},
      {"two calls", {{"f(a)", "<$a>"}}, "$f(1)$f(2)", "<1><2>"},
      {"empty argument", {{"f(a)", "[$a]"}}, "$f()", "[]"},
      {"surplus arguments taken", {{"f(a,b)", "$a-$b"}}, "$f(1,2,3)x", "1-2x"},
      {"empty parameter list", {{"f()", "V"}}, "$f()x", "Vx"},
      {"empty parameter list, arguments", {{"f()", "V"}}, "$f(1,2)x", "Vx"},
      {"argument list unclosed", {{"f(a,b)", "$a-$b"}}, "$f(1", "1-$b"},
      {"argument list unclosed inside", {{"f(a,b)", "$a-$b"}}, "$f(1,(2", "1-(2"},
      {"parameter list unclosed", {{"f(a,b", "$a/$b"}}, "$f(1,2)z", "1/2z"},
      {"parameter list only (", {{"f(", "V"}}, "$f(1,2)z", "Vz"},
      {"long argument cut, pairing kept", {{"f(a,b)", "$a|$b"}},
       "$f(" + x90 + ",2)", std::string(80, 'x') + "|2"},
      {"no ( stops this and later macros",
       {{"g", "G"}, {"f(x)", "[$x]"}, {"h", "H"}}, "$h$fx$g", "H$fx$g"},
      {"replaced part kept on stop", {{"g", "G"}, {"f(x)", "[$x]"}},
       "$f(1)$fx$g", "[1]$fx$g"},
      {"call at the end", {{"f(a)", "[$a]"}}, "$f", "$f"},
      {"unclosed parentheses", {{"f(a)", "[$a]"}}, "$f(((((", "[((((]"},
      {"unclosed quote", {{"f(a)", "[$a]"}}, "$f(\"", "[\"]"},
      {"stray brackets", {{"f(a)", "[$a]"}}, "$f(]],1)", "[]],1)]"},
      {"text without $", {{"x", "1"}}, "x", "x"},
      // x makes "$" and 79 a's, which the older long macro then takes.
      {"reference completed far behind its $",
       {{std::string(79, 'a'), "L"}, {"x", a39.c_str()}}, "$" + a40 + "$x", "L"},
      {"reference completed in the last byte of a name",
       {{std::string(80, 'a'), "L"}, {"x", "a"}}, "$" + std::string(78, 'a') + "$x", "L"},
  };
  for (const SubstCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh table for each case, so definitions never carry over between cases.
    MacroTable table;
    define_all(table, c.defs);
    EXPECT_EQ(subst(table, c.in), c.expected);
  }
}

// The text must stay below 8000 characters. A replacement that would reach that length leaves the
// text unchanged from that point on, and no later macro is applied.
TEST(MacSubstTest, LengthLimit) {
  const std::string fill(7990, 'a');
  const std::string z7999(7999, 'z');
  const std::string long_body(200, ' ');
  std::string refs;
  // 100 references; refs.c_str() + 2 skips the first one and gives the 99 used by "body fits".
  for (int i = 0; i < 100; ++i) refs += "$a";
  const SubstCase cases[] = {
      // 7990 + 9 = 7999 characters still fit.
      {"grows to 7999", {{"v", "123456789"}}, fill + "$v", fill + "123456789"},
      {"would reach 8000", {{"v", "0123456789"}}, fill + "$v", fill + "$v"},
      // The first v would give 7998 - 2 + 10 = 8006: w is not applied.
      {"stop skips later macros", {{"w", "W"}, {"v", "0123456789"}},
       "$w" + std::string(7994, 'a') + "$v", "$w" + std::string(7994, 'a') + "$v"},
      {"both fit", {{"w", "W"}, {"v", "X"}},
       "$w" + std::string(7994, 'a') + "$v", "W" + std::string(7994, 'a') + "X"},
      // 7994 - 2 + 5 = 7997, then 7997 - 2 + 5 = 8000.
      {"second reference refused", {{"v", "12345"}},
       "$v$v" + fill, "12345$v" + fill},
      {"value of 7999", {{"v", z7999.c_str()}}, "$v", z7999},
      {"value of 7999 twice", {{"v", z7999.c_str()}}, "$v$v", "$v$v"},
      {"call value of 7999", {{"f(a)", z7999.c_str()}}, "$f(1)", z7999},
      // 99 references of 80 characters: 7920 fit; 100 give 8000.
      {"body fits", {{"f(a)", refs.c_str() + 2}},
       "$f(" + std::string(80, 'b') + ")", std::string(99 * 80, 'b')},
      {"body would reach 8000", {{"f(a)", refs.c_str()}},
       "$f(" + std::string(80, 'b') + ")", "$f(" + std::string(80, 'b') + ")"},
      // Each "$" grows the text by one: 3999 of 4000 fit in 7999.
      {"empty name fills the buffer", {{"", "55"}}, std::string(4000, '$'),
       [] { std::string s; for (int i = 0; i < 3999; ++i) s += "55"; return s + "$"; }()},
      {"empty name without value", {{"", ""}}, std::string(7999, '$'), ""},
  };
  for (const SubstCase& c : cases) {
    SCOPED_TRACE(c.what);
    MacroTable table;
    define_all(table, c.defs);
    EXPECT_EQ(subst(table, c.in), c.expected);
  }
}

TEST(MacSubstTest, ReplaceReportsStop) {
  // 4 + 7990 = 7994 characters, so the first "$v" grows the text to 7997 and the second would
  // reach 8000.
  char text[kMacTextSize] = "$v$v";
  std::memset(text + 4, 'a', 7990);
  // -1 reports that replacing stopped; the replacement already made stays.
  EXPECT_EQ(MacReplace(text, "v", 0, "12345"), -1);
  EXPECT_EQ(std::string(text, 7), "12345$v");
  EXPECT_EQ(std::strlen(text), 7997u);

  char call[kMacTextSize] = "1$fx";
  // A macro with parameters that meets no "(" after its name also stops, and the text is left
  // unchanged.
  EXPECT_EQ(MacReplace(call, "f(x)", 1, "V"), -1);
  EXPECT_STREQ(call, "1$fx");
  // With a null value and no "$g" in the text, MacReplace returns 0 and changes nothing.
  EXPECT_EQ(MacReplace(call, "g", 0, nullptr), 0);
  EXPECT_STREQ(call, "1$fx");
}

TEST(MacSubstTest, TextWithoutTerminatorLeftAlone) {
  MacroTable table;
  define_all(table, {{"", "5"}});
  // No terminator within kMacTextSize bytes: even with a macro that matches every "$" and tracing
  // on, the text must come back byte for byte.
  std::vector<char> text(kMacTextSize, '$');
  MacSubst(table, text.data(), "PA", 0x01);
  EXPECT_EQ(std::string(text.begin(), text.end()), std::string(kMacTextSize, '$'));
}

TEST(MacSubstTest, Trace) {
  struct {
    const char* in;
    unsigned flags;
    const char* printed;
  } cases[] = {
      {"$x,$x", 0x01, "OLD:PA:$x,$x<<<\nNEW:PA:5,5<<<\n"},
      {"$x,$x", 0x1E, ""},
      {"1,2", 0x01, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    MacroTable table;
    define_all(table, {{"x", "5"}});
    // Zero-filled, so the strcpy'd input is terminated however short it is.
    char text[kMacTextSize] = {};
    std::strcpy(text, c.in);
    testing::internal::CaptureStdout();
    MacSubst(table, text, "PA", c.flags);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
  }
}

TEST(MacTableTest, CommandLineMacrosTakePrecedence) {
  MacroTable table;
  MacDefine(table, "cTime", "Fri Jul 14 10:02:33 2006\n");
  MacDefine(table, "x", "1");
  MacDefine(table, "x", "3");  // still open: redefined in place
  MacCloseCmdLine(table);
  // Once the section is closed, MacFind no longer finds command-line macros, neither x nor cTime.
  EXPECT_EQ(MacFind(table, "x"), nullptr);
  EXPECT_EQ(MacFind(table, "cTime"), nullptr);

  MacDefine(table, "sHome", "");
  MacDefine(table, "x", "2");
  ASSERT_NE(MacFind(table, "x"), nullptr);
  EXPECT_STREQ(MacFind(table, "x")->value, "2");
  // The command-line x=3 is applied first, so no "$x" is left for the file's x=2.
  EXPECT_EQ(subst(table, "$x"), "3");
  // Within each section the newest definition comes first: x before cTime, and x=2 before sHome.
  EXPECT_EQ(walk(table), (std::vector<std::string>{
                             "x=3", "cTime=Fri Jul 14 10:02:33 2006\n", "x=2",
                             "sHome"}));

  // Removing the file macro leaves the command-line one untouched.
  MacDefine(table, "x", nullptr);
  EXPECT_EQ(MacFind(table, "x"), nullptr);
  EXPECT_EQ(subst(table, "$x"), "3");
}

TEST(MacTableTest, CreateAndSet) {
  MacroTable table;
  MacCloseCmdLine(table);
  // A null value creates nothing, and the file section stays empty.
  EXPECT_EQ(MacCreate(table, "x", nullptr), nullptr);
  EXPECT_EQ(table.fileHead, nullptr);

  MacEntry* e = MacCreate(table, "x", "1");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->hasParams, 0);
  // MacCreate adds a second "x" at the head instead of finding the first one; MacFind then returns
  // this newer entry.
  EXPECT_EQ(MacCreate(table, "x", "2"), table.fileHead);  // no find first
  EXPECT_EQ(MacFind(table, "x"), table.fileHead);
  // MacSet returns 0 when it stores a value, and an empty string is stored as a null value.
  EXPECT_EQ(MacSet(table, e, "abc"), 0);
  EXPECT_STREQ(e->value, "abc");
  EXPECT_EQ(MacSet(table, e, ""), 0);
  EXPECT_EQ(e->value, nullptr);
  // A null value removes the entry and returns 1; a null entry gives -1.
  EXPECT_EQ(MacSet(table, e, nullptr), 1);
  EXPECT_EQ(MacSet(table, nullptr, "1"), -1);
  EXPECT_EQ(walk(table), std::vector<std::string>{"x=2"});
  // A "(" in the name marks a macro with parameters.
  EXPECT_EQ(MacCreate(table, "f(a)", "")->hasParams, 1);
}

// a–d are in the command-line section and e–g in the file section. Removals must relink both
// neighbours, and "h" made afterwards must still go to the front of the file section, after every
// command-line macro.
TEST(MacTableTest, RemovalKeepsBothOrders) {
  struct {
    std::vector<std::string> removed;
    std::vector<std::string> expected;  // after "h" was added
  } cases[] = {
      {{"d"}, {"c", "b", "a", "h", "g", "f", "e"}},
      {{"a"}, {"d", "c", "b", "h", "g", "f", "e"}},
      {{"b"}, {"d", "c", "a", "h", "g", "f", "e"}},
      {{"g"}, {"d", "c", "b", "a", "h", "f", "e"}},
      {{"e"}, {"d", "c", "b", "a", "h", "g", "f"}},
      {{"f"}, {"d", "c", "b", "a", "h", "g", "e"}},
      {{"a", "b", "c", "d"}, {"h", "g", "f", "e"}},
      {{"e", "f", "g"}, {"d", "c", "b", "a", "h"}},
      {{"a", "b", "c", "d", "e", "f", "g"}, {"h"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed.size());
    MacroTable table;
    std::vector<MacEntry*> made;
    for (const char* n : {"a", "b", "c", "d"}) made.push_back(MacCreate(table, n, n));
    MacCloseCmdLine(table);
    for (const char* n : {"e", "f", "g"}) made.push_back(MacCreate(table, n, n));
    for (const std::string& r : c.removed)
      EXPECT_EQ(MacSet(table, made[static_cast<std::size_t>(r[0] - 'a')], nullptr), 1);
    MacCreate(table, "h", "h");
    std::vector<std::string> expected;
    // Each macro was made with its name as its value.
    for (const std::string& n : c.expected) expected.push_back(n + "=" + n);
    EXPECT_EQ(walk(table), expected);
  }
}

TEST(MacTableTest, LongNamesCut) {
  MacroTable table;
  const std::string long_name(85, 'n');
  const std::string kept(79, 'n');
  define_all(table, {{long_name, "1"}, {long_name, "2"}});
  EXPECT_EQ(walk(table), (std::vector<std::string>{kept + "=2", kept + "=1"}));
  // The full 85-character name does not match the 79 characters kept.
  EXPECT_EQ(MacFind(table, long_name.c_str()), nullptr);
  // Both definitions were stored under the same cut name, and the newer "2" is applied first.
  EXPECT_EQ(subst(table, "$" + kept + "."), "2.");

  // The "(" beyond the cut still marks a macro with parameters.
  const std::string call(79, 'p');
  MacEntry* e = MacCreate(table, (call + "(x)").c_str(), "V");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->hasParams, 1);
  EXPECT_EQ(std::string(e->name), call);
  EXPECT_EQ(subst(table, "$" + call + "(7)."), "V.");
  // Without a "(" after it, the cut name with parameters is left alone.
  EXPECT_EQ(subst(table, "$" + call + "x"), "$" + call + "x");
}

TEST(MacTableTest, DumpFormat) {
  MacroTable table;
  MacDefine(table, "x", "1");
  MacDefine(table, "twentycharactername_", "v");
  MacCloseCmdLine(table);
  MacDefine(table, "sHome", "");
  MacDefine(table, "e", "");
  // Names are right-aligned in 16 columns, longer ones are printed whole, and a null value shows
  // as "(NULL)". Command-line macros come first, each section newest first.
  EXPECT_EQ(macro_test::Dump(table),
            "twentycharactername_=v\n"
            "               x=1\n"
            "               e=(NULL)\n"
            "           sHome=(NULL)\n");
}

// Redefinitions keep their places, a macro made again after its removal is
// the newest, and names within each other are listed each in its own place.
TEST(MacTableTest, DumpOrderAfterChanges) {
  // The command-line section holds ab=c1 and then a=c2, so a is applied first.
  MacroTable table;
  MacDefine(table, "ab", "c1");
  MacDefine(table, "a", "c2");
  MacCloseCmdLine(table);
  // File order, newest first: f, f(x), ab, abc, a, sHome.
  for (const char* n : {"sHome", "a", "abc", "ab", "f(x)", "f"}) MacDefine(table, n, n);
  MacDefine(table, "abc", "again");
  MacDefine(table, "ab", nullptr);
  MacDefine(table, "f(x)", nullptr);
  // Made again after its removal, ab goes to the front, ahead of f.
  MacDefine(table, "ab", "new");
  MacDefine(table, "a", nullptr);
  EXPECT_EQ(macro_test::Dump(table),
            "               a=c2\n"
            "              ab=c1\n"
            "              ab=new\n"
            "               f=f\n"
            "             abc=again\n"
            "           sHome=sHome\n");
  // a=c2 is applied first and takes every "$a" prefix: "$abc" becomes "c2bc" and "$ab" becomes
  // "c2b". That leaves nothing for ab, and "f" turns "$f(1)" into "f(1)".
  EXPECT_EQ(subst(table, "$abc|$ab|$a|$f(1)"), "c2bc|c2b|c2|f(1)");
}

TEST(MacTableTest, TenThousandMacros) {
  MacroTable table;
  MacCloseCmdLine(table);
  std::vector<MacEntry*> made;
  for (int i = 0; i < 10000; ++i) {
    std::string n = "m" + std::to_string(i);
    made.push_back(MacCreate(table, n.c_str(), ("v" + std::to_string(i)).c_str()));
  }
  // Each longer name was made after its prefixes (m5000 after m500, m50 and m5), so newest-first
  // order applies it before a prefix can take its "$".
  EXPECT_EQ(subst(table, "$m9999|$m5000|$m0"), "v9999|v5000|v0");
  EXPECT_EQ(MacFind(table, "m0"), made[0]);
  // Removes the even-numbered half, m0 among them.
  for (std::size_t i = 0; i < made.size(); i += 2) MacSet(table, made[i], nullptr);
  EXPECT_EQ(walk(table).size(), 5000u);
  // m4000, m400, m40 and m4 are gone; m5001 stays.
  EXPECT_EQ(subst(table, "$m5001|$m4000|"), "v5001|$m4000|");
}

// MacArg returns the item that starts after the "(" or "," at `at`. Items are cut to 80
// characters, and input that starts with neither character, or is empty or null, gives "ERROR".
TEST(MacArgTest, Items) {
  const std::string long_item = "(" + std::string(90, 'q') + ")";
  struct {
    std::string at;
    std::string expected;
  } cases[] = {
      {"(a,b)", "a"},
      {",b)", "b"},
      {"(\"a,b\",g[1,2],h(3,4))", "\"a,b\""},
      {",g[1,2],h(3,4))", "g[1,2]"},
      {",h(3,4))", "h(3,4)"},
      {"(\"a)\")", "\"a)\")"},  // ")" counts inside quotes too
      {"( b,c)", " b"},
      {"()", ""},
      {"(abc", "abc"},
      {"(]a,b)", "]a,b)"},
      {long_item, std::string(80, 'q')},
      {"", "ERROR"},
      {")a", "ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(MacArg(c.at.c_str()), c.expected);
  }
  EXPECT_EQ(MacArg(nullptr), "ERROR");
}

// Each key=value item defines the macro prefix "." lowercase key. Braces hold values with blanks,
// tabs, CR and LF become spaces, an empty braced value defines a macro without a value, and a key
// without a value defines nothing.
TEST(MacDefItemsTest, Items) {
  struct {
    std::string items;
    std::vector<std::string> expected;  // in substitution order
  } cases[] = {
      {"Title = {Run 7} Units = mbar", {"p1.units=mbar", "p1.title=Run 7"}},
      {"A={x\ty\r\nz}", {"p1.a=x y  z"}},
      {"K={} L=1", {"p1.l=1", "p1.k"}},
      {"K={ }", {"p1.k"}},
      {"a=1}b=2", {"p1.b=2", "p1.a=1"}},
      {"a=1 a=2", {"p1.a=2"}},
      {"a=x=y", {"p1.a=x=y"}},
      {"a={open", {"p1.a=open"}},
      {"K=", {}},
      {"K=  {", {}},
      {"no items", {}},
      {"", {}},
      // Key cut to 80, name to 80, and the table keeps 79.
      {std::string(100, 'K') + "=1", {"p1." + std::string(76, 'k') + "=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    MacroTable table;
    MacCloseCmdLine(table);
    std::string items = c.items;
    // MacDefItems takes a writable buffer; for an empty string &items[0] points at its terminator.
    MacDefItems(table, &items[0], "p1");
    EXPECT_EQ(walk(table), c.expected);
  }
}

}  // namespace
