// The plain-name rule of the sandbox, shared by IF, GI, GR and OF.
#include "context/run_context.h"

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}

bool FileSandbox::Allows(const std::string& name) const {
  return !plainNamesOnly || IsPlainName(name);
}
