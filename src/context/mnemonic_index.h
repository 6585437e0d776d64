// Handlers by mnemonic, one slot per pair of capitals, so that routing a
// command costs one index instead of a walk through a table. The
// interpreter's command table and the driver's data and chart tables use it.
#ifndef KORVID_CONTEXT_MNEMONIC_INDEX_H_
#define KORVID_CONTEXT_MNEMONIC_INDEX_H_

#include <cstddef>

template <class Handler>
struct MnemonicIndex {
  /// Fills the index from rows with `mnemonic` and `handler`; where two rows
  /// share a mnemonic the first one wins.
  template <class Row, std::size_t N>
  constexpr explicit MnemonicIndex(const Row (&rows)[N]) {
    for (std::size_t i = N; i-- > 0;) {
      const char* m = rows[i].mnemonic;
      slot[(m[0] - 'A') * 26 + (m[1] - 'A')] = rows[i].handler;
    }
  }
  /// Fills the index from `rows`, then from `own`, whose rows take the place
  /// of those of the same mnemonic: a variant of a shared table.
  template <class Row, std::size_t N, std::size_t M>
  constexpr MnemonicIndex(const Row (&rows)[N], const Row (&own)[M]) : MnemonicIndex(rows) {
    for (std::size_t i = M; i-- > 0;) {
      const char* m = own[i].mnemonic;
      slot[(m[0] - 'A') * 26 + (m[1] - 'A')] = own[i].handler;
    }
  }
  /// The handler of `mnemonic`, or nullptr; every known mnemonic is two
  /// capitals, anything else is unknown.
  constexpr Handler Find(const char* mnemonic) const {
    if (mnemonic == nullptr || !upper(mnemonic[0]) || !upper(mnemonic[1])) return nullptr;
    return slot[(mnemonic[0] - 'A') * 26 + (mnemonic[1] - 'A')];
  }

  Handler slot[26 * 26] = {};

 private:
  static constexpr bool upper(char c) { return c >= 'A' && c <= 'Z'; }
};

#endif  // KORVID_CONTEXT_MNEMONIC_INDEX_H_
