// Effects of the Cg layer, in a small text format of ours:
//
//   // comment
//   parameter blurScale local 2;          // an effect parameter: program.local[2] of every pass
//   technique high {
//       pass blur {
//           VertexProgram = "effects/blurvp.cg";
//           FragmentProgram = "effects/blurfp.cg" "-DBLUR_HOR";   // options after the file
//           BlendEnable = true;
//           BlendFunc = (SrcAlpha, OneMinusSrcAlpha);
//       }
//   }
//
// Render states (a fixed list): BlendEnable, DepthTestEnable, DepthMask, CullFaceEnable,
// AlphaTestEnable (true/false), BlendFunc (two factors), DepthFunc (Never, Less, LEqual, Equal,
// Greater, NotEqual, GEqual, Always), ColorMask (four true/false). Program files come through
// the context's include texts and callback. A technique is valid when every pass program
// compiles and loads.
#pragma once

#include <string>

struct CgContext;
struct CgProgram;
struct CgEffect;
struct CgTechnique;
struct CgPass;

inline constexpr int kCgEffectMaxTechniques = 64;
inline constexpr int kCgEffectMaxPasses = 32;
inline constexpr int kCgEffectMaxParameters = 64;

// Null with the listing set (and kCgCompilerError raised) when the text does not parse.
CgEffect* cgCreateEffect(CgContext* context, const char* text, const char* const* args);
void cgDestroyEffect(CgEffect* effect);
void cgSetEffectName(CgEffect* effect, const char* name);
const char* cgGetEffectName(const CgEffect* effect);

CgTechnique* cgGetFirstTechnique(CgEffect* effect);
CgTechnique* cgGetNextTechnique(CgTechnique* technique);
CgTechnique* cgGetNamedTechnique(CgEffect* effect, const char* name);
const char* cgGetTechniqueName(const CgTechnique* technique);
// Compiles and loads every pass program; true when all did.
bool cgValidateTechnique(CgTechnique* technique);

CgPass* cgGetFirstPass(CgTechnique* technique);
CgPass* cgGetNextPass(CgPass* pass);
CgPass* cgGetNamedPass(CgTechnique* technique, const char* name);
const char* cgGetPassName(const CgPass* pass);
// domain 0 vertex, 1 fragment. The program is made on first use (null when the pass has none or
// it does not compile); its profile is the ARB one of its domain.
bool cgPassHasProgram(const CgPass* pass, int domain);
CgProgram* cgGetPassProgram(CgPass* pass, int domain);
const char* cgGetPassProgramFile(const CgPass* pass, int domain);
// The "name" annotation given to the pass program for reports.
void cgSetPassProgramName(CgPass* pass, int domain, const char* name);
const char* cgGetPassProgramName(const CgPass* pass, int domain);

// Binds the pass programs (profiles enabled) and sets its render states; reset undoes both.
void cgSetPassState(CgPass* pass);
void cgResetPassState(CgPass* pass);

// An effect parameter's four floats, loaded into its local slot by every following
// cgSetPassState. False when the effect has no such parameter.
bool cgSetEffectParameter4fv(CgEffect* effect, const char* name, const float* values);
int cgGetEffectParameterCount(const CgEffect* effect);
