// Chart commands: the user view, the point emitter and the drawing commands.
#ifndef KORVID_CHARTS_CHARTS_H_
#define KORVID_CHARTS_CHARTS_H_

struct RunContext;

/// The axonometric user view of GZ; `mode` 1 or more diverts PU, PD, ER, RR.
struct UserView {
  int mode = 0;
};

/// The chart commands; each takes the parameter text after macro substitution.
void CmdGA(RunContext& ctx, char* text);
void CmdGC(RunContext& ctx, char* text);
void CmdGG(RunContext& ctx, char* text);
void CmdGL(RunContext& ctx, char* text);
void CmdGP(RunContext& ctx, char* text);
void CmdGS(RunContext& ctx, char* text);
void CmdGV(RunContext& ctx, char* text);
void CmdGX(RunContext& ctx, char* text);
void CmdGY(RunContext& ctx, char* text);
void CmdGZ(RunContext& ctx, char* text);

/// User-mode pen and rectangle commands, used while the user view is on.
void UserPU(RunContext& ctx, char* text);
void UserPD(RunContext& ctx, char* text);
void UserER(RunContext& ctx, char* text);
void UserRR(RunContext& ctx, char* text);

#endif  // KORVID_CHARTS_CHARTS_H_
