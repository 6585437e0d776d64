// How a mnemonic's parameter text is read: the one table that the command
// file reader (driver/reader.cc), the plot file reader (driver/plot_reader.cc),
// the dispatcher (driver/dispatch.cc) and the interpreter's HP-GL copy
// (hpgl/interpret.cc) consult. Every mnemonic not listed is plain.
#ifndef KORVID_CONTEXT_TEXT_RULES_H_
#define KORVID_CONTEXT_TEXT_RULES_H_

enum class TextRule {
  kPlain,         ///< up to the next mnemonic or ";"
  kLabel,         ///< up to the label terminator, every byte kept
  kOneCharacter,  ///< one character (DT's terminator, a plot file's SM symbol)
  kEncoded,       ///< up to ";", bytes as they are: encoded numbers, no macros
  kComment,       ///< a quoted string; unquoted, up to ";" or the line end
};

/// The two kinds of input, whose readers take some texts differently.
enum class InputKind {
  kCommandFile,  ///< korvid's command files (.hgl)
  kPlotFile,     ///< plot files, as a plotter reads them
};

struct TextRuleRow {
  char mnemonic[3];
  TextRule commandFile;  ///< in a command file (.hgl)
  TextRule plotFile;     ///< in a plot file, as a plotter reads it
};

constexpr TextRuleRow kTextRules[] = {
    {"$$", TextRule::kLabel, TextRule::kPlain},  // macro definition
    {"BL", TextRule::kPlain, TextRule::kLabel},
    // HP-GL/2 quotes CO's comment; hand-written files (hp2xx's test plots
    // among them) leave it bare, and its words must not be read as commands.
    {"CO", TextRule::kPlain, TextRule::kComment},
    {"DT", TextRule::kOneCharacter, TextRule::kOneCharacter},
    {"GA", TextRule::kLabel, TextRule::kPlain},
    {"GI", TextRule::kLabel, TextRule::kPlain},
    {"LB", TextRule::kLabel, TextRule::kLabel},
    {"PE", TextRule::kEncoded, TextRule::kEncoded},
    {"SM", TextRule::kPlain, TextRule::kOneCharacter},
    {"WD", TextRule::kPlain, TextRule::kLabel},
};

/// The rule of `mnemonic` (its first two characters) in either kind of input.
inline TextRule TextRuleOf(const char* mnemonic, InputKind kind) {
  for (const TextRuleRow& row : kTextRules) {
    if (row.mnemonic[0] == mnemonic[0] && row.mnemonic[1] == mnemonic[1])
      return kind == InputKind::kPlotFile ? row.plotFile : row.commandFile;
  }
  return TextRule::kPlain;
}

#endif  // KORVID_CONTEXT_TEXT_RULES_H_
