// The field store: lookup by name and creation of zero-filled fields.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "context/console.h"
#include "fields/fields.h"

FieldStore::~FieldStore() {
  while (head != nullptr) {
    Field* next = head->next;
    std::free(head->adopted);
    head->~Field();
    std::free(head);
    head = next;
  }
}

Field* FindField(const FieldStore& store, const char* name) {
  for (Field* field = store.head; field != nullptr; field = field->next)
    if (std::strcmp(field->name, name) == 0) return field;
  return nullptr;
}

namespace {

// A new record at the head of the store, with `nbytes` bytes of zeroed
// values behind it (`values` false: none, the values lie elsewhere). The
// messages give the size of a record with its values either way.
Field* new_field(FieldStore& store, const char* name, int nbytes, bool values) {
  char cut[kMaxNameLength + 1] = {};
  std::strncpy(cut, name, kMaxNameLength);
  if (FindField(store, cut) != nullptr) {
    ShowMsg("CrtField: id=%s schon vorhanden!\n", cut);
    throw RunExit{1};
  }

  // Record and values share one block; a size that cannot be a block of
  // this kind is refused like an allocation that failed.
  long long block = static_cast<long long>(sizeof(Field)) + nbytes;
  void* memory = nullptr;
  if (nbytes >= 0 && block <= INT_MAX)
    memory = std::calloc(1, values ? static_cast<std::size_t>(block) : sizeof(Field));
  if (memory == nullptr) {
    ShowMsg("CrtField: calloc(1,%d) nicht m\366glich!\n",
            static_cast<int>(block > INT_MAX ? INT_MAX : block));
    throw RunExit{1};
  }

  Field* field = new (memory) Field;
  std::memcpy(field->name, cut, sizeof cut);
  field->nbytes = nbytes;
  // sizeof(Field) is a multiple of its pointer alignment, so floats fit behind.
  field->data = reinterpret_cast<float*>(static_cast<char*>(memory) + sizeof(Field));
  field->next = store.head;
  store.head = field;
  return field;
}

}  // namespace

Field* CrtField(FieldStore& store, const char* name, int nbytes) {
  return new_field(store, name, nbytes, true);
}

Field* AdoptField(FieldStore& store, const char* name, void* block, int nbytes) {
  Field* field = nullptr;
  try {
    field = new_field(store, name, nbytes, false);
  } catch (...) {
    std::free(block);
    throw;
  }
  field->data = static_cast<float*>(block);
  field->adopted = block;
  return field;
}

long long FieldValueCount(const Field& field) {
  if (field.ndim < 0 || field.ndim > kMaxDims) return -1;
  for (int d = 0; d < field.ndim; ++d)
    if (field.axis[d].count < 1) return 0;
  long long values = 1;
  for (int d = 0; d < field.ndim; ++d) {
    values *= field.axis[d].count;
    if (values > field.nbytes / 4) return -1;
  }
  return values <= field.nbytes / 4 ? values : -1;
}
