// The Cg program layer over ARB vertex and fragment programs. A "Cg" source is ARB assembly
// under the C-style preprocessor (cgpre.h); compiling it gives the expanded assembly, which the
// GL checks when the program is loaded. Only the ARB profiles exist: every other profile
// number fails with an unknown-profile error.
#pragma once

#include <string>
#include <vector>

inline constexpr int kCgSource = 4112;
inline constexpr int kCgObject = 4113;
inline constexpr int kCgCompiledProgram = 4106;
inline constexpr int kCgProfileUnknown = 6145;
inline constexpr int kCgProfileArbVp1 = 6150;
inline constexpr int kCgProfileArbFp1 = 7000;
inline constexpr int kCgProfileClassVertex = 8;
inline constexpr int kCgProfileClassFragment = 9;

// Error codes (cgGetError).
inline constexpr int kCgNoError = 0;
inline constexpr int kCgCompilerError = 1;
inline constexpr int kCgUnknownProfileError = 3;
inline constexpr int kCgProgramLoadError = 4;
inline constexpr int kCgInvalidProgramError = 5;
inline constexpr int kCgInvalidParameterError = 6;

struct CgContext;
struct CgProgram;

// A parameter the program declares: "PARAM name = program.env[n];" or program.local[n], or a
// sampler line of ours, "#sampler name n" (texture unit n), which the preprocessor drops.
struct CgParameter {
    std::string name;
    int space;  // 0 env, 1 local, 2 sampler
    int index;
};

// The error callback sees every error as it is raised.
using CgErrorCallback = void (*)(int error);
// Asked for an include the context holds no text for; may register one (cgSetCompilerIncludeString).
using CgIncludeCallback = void (*)(CgContext* context, const char* name);

CgContext* cgCreateContext();
void cgDestroyContext(CgContext* context);
void cgSetErrorCallback(CgErrorCallback callback);
// The last error raised (any context), cleared by reading.
int cgGetError();
// Raises an error (the callback sees it).
void cgRaiseError(int error);
const char* cgGetErrorString(int error);
// The listing of the last compile: compiler errors as "name(line) : error: ...".
const char* cgGetLastListing(CgContext* context);
void cgSetLastListing(CgContext* context, const char* text);
void cgSetCompilerIncludeCallback(CgContext* context, CgIncludeCallback callback);
void cgSetCompilerIncludeString(CgContext* context, const char* name, const char* text);
// Forgets every registered include text.
void cgResetCompilerIncludes(CgContext* context);
// An include text by name: registered, else asked of the callback; false when neither has it.
bool cgContextIncludeText(CgContext* context, const char* name, std::string* text);

// kCgProfileArbVp1 / kCgProfileArbFp1 when the current GL offers the extension, else
// kCgProfileUnknown.
int cgGLGetLatestProfile(int profileClass);
bool cgIsVertexProfile(int profile);

// args: null-terminated options: "-DNAME[=VALUE]", "-Ifolder", "-posinv" (vertex: adds
// OPTION ARB_position_invariant), "-profileopts" "MaxLocalParams=n" (fragment: more local
// parameters fail the compile); others are kept but change nothing. A source program is
// compiled at once; null (with an error raised) when the profile is unknown or the compile
// fails. An object program (kCgObject) is compiled assembly taken as it is.
CgProgram* cgCreateProgram(CgContext* context, int sourceKind, const char* text, int profile,
                           const char* entry, const char* const* args);
void cgDestroyProgram(CgProgram* program);
// kCgCompiledProgram: the assembly handed to the GL.
const char* cgGetProgramString(CgProgram* program, int which);
const CgParameter* cgGetNamedParameter(const CgProgram* program, const char* name);

// Loads the assembly into a GL program object (on the thread whose context is current).
// False with kCgProgramLoadError raised when the GL refuses it; cgGLProgramErrorString then
// tells why, as "line %d, column %d: ...".
bool cgGLLoadProgram(CgProgram* program);
bool cgGLIsProgramLoaded(const CgProgram* program);
void cgGLBindProgram(CgProgram* program);
void cgGLEnableProfile(int profile);
void cgGLDisableProfile(int profile);
// The GL's error text of the last program load, with the driver's "line L, char C" spelt
// "line L, column C". "" when there is none.
const char* cgGLProgramErrorString();
// The same rewriting for any driver text (the assembly path reads the GL's text itself).
std::string cgNormalizeProgramError(const char* text);
