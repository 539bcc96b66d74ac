// Effects of the Cg layer, in a small text format of ours:
//
//   // comment
//   parameter blurScale local 2;          // an effect parameter: program.local[2] of every pass
//   parameter ModelViewProj local 4 rows 4;   // a matrix or array: program.local[4..7]
//   parameter colorTex sampler 0;         // a texture bound to unit 0 for every pass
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
struct CgEffectParameter;

inline constexpr int kCgEffectMaxTechniques = 64;
inline constexpr int kCgEffectMaxPasses = 32;
inline constexpr int kCgEffectMaxParameters = 64;
inline constexpr int kCgEffectMaxRows = 256;   // rows of one local parameter
inline constexpr int kCgEffectMaxUnits = 32;   // sampler units 0..31

// Null with the listing set (and kCgCompilerError raised) when the text does not parse.
CgEffect* cgCreateEffect(CgContext* context, const char* text, const char* const* args);
void cgDestroyEffect(CgEffect* effect);
void cgSetEffectName(CgEffect* effect, const char* name);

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
// The "name" annotation given to the pass program for reports.
void cgSetPassProgramName(CgPass* pass, int domain, const char* name);
const char* cgGetPassProgramName(const CgPass* pass, int domain);

// Binds the pass programs (profiles enabled) and sets its render states; reset undoes both.
void cgSetPassState(CgPass* pass);
void cgResetPassState(CgPass* pass);

// An effect parameter's four floats (its first row), loaded into its local slot by every
// following cgSetPassState. False when the effect has no such local parameter.
bool cgSetEffectParameter4fv(CgEffect* effect, const char* name, const float* values);
// rows x width floats (width 1..4, the rest of each row zero) from the parameter's first row;
// false when it has no such local parameter or fewer rows. Rows not given keep their values.
bool cgSetEffectParameterRows(CgEffect* effect, const char* name, const float* values, int rows, int width);
// A 4-row parameter from a GL (column-major) matrix: row r holds the matrix's row r, so DP4
// with the rows gives M v; transposed, row r holds column r.
bool cgSetEffectMatrixParameter(CgEffect* effect, const char* name, const float* matrix, bool transpose);
// A sampler parameter's texture (target 0 means GL_TEXTURE_2D), bound to its unit by every
// following cgSetPassState; texture 0 unbinds. False when the effect has no such sampler.
bool cgSetEffectSampler(CgEffect* effect, const char* name, unsigned texture, unsigned target);
int cgGetEffectParameterCount(const CgEffect* effect);
CgEffectParameter* cgGetNamedEffectParameter(CgEffect* effect, const char* name);
// A local parameter's rows (1 for "local N"), 0 for a sampler.
int cgGetEffectParameterRows(const CgEffectParameter* parameter);
// The first local slot, or the texture unit of a sampler.
int cgGetEffectParameterSlot(const CgEffectParameter* parameter);
bool cgIsEffectSampler(const CgEffectParameter* parameter);
// rows x 4 floats as the passes load them (null for a sampler).
const float* cgGetEffectParameterValues(const CgEffectParameter* parameter);
