// Data fields: the field store and the commands that create or fill fields.
#ifndef KORVID_FIELDS_FIELDS_H_
#define KORVID_FIELDS_FIELDS_H_

struct RunContext;

/// All fields of a run; fields are never freed before the run ends.
struct FieldStore {};

/// The data commands; each takes the parameter text after macro substitution.
void CmdGD(RunContext& ctx, char* text);
void CmdGF(RunContext& ctx, char* text);
void CmdGI(RunContext& ctx, char* text);
void CmdGR(RunContext& ctx, char* text);

#endif  // KORVID_FIELDS_FIELDS_H_
