// The render thread's shadow of the GL state: every render-thread module changes cached GL state
// through these operations, which skip a call when the cache already holds the value, and keep
// the values shader programs read (matrices, fog, lights, clip planes, texture-environment
// colours). Code that changes GL state behind the cache calls WCW_ResetState. Render thread only.
#pragma once

#include "platform/media/glapi.h"

#include <cstdint>

inline constexpr int kWcwTexUnits = 16;
inline constexpr int kWcwArraySlots = 16;
inline constexpr int kWcwMaxClipPlanes = 7;
inline constexpr int kWcwFogStack = 4;
inline constexpr float kWcwInvalidLodBias = -9999.0f;

// Client array slots.
inline constexpr int kWcwArrayTexCoord0 = 4;  // 4..11: texture coordinates of unit slot - 4
inline constexpr int kWcwArrayVertex = 12;
inline constexpr int kWcwArrayNormal = 13;
inline constexpr int kWcwArrayColor = 14;

// A fog record: the current one is the cache's own until WCW_ApplyFog installs another.
struct WcwFog {
    int enabled;      // in GL; -1 unknown
    int requested;
    int forcedOff;
    float density, start, end, mode;  // mode holds the GL enum as a float
    float savedStart, savedEnd;       // -1: none
    int glOnOnce;                     // GL_FOG switched on once (fog computed in the program)
    int depth;
    int stack[kWcwFogStack];
    float color[3];
    float colorSent[4];
};

void WCW_ResetState();
void WCW_ReadState();
void WCW_UnbindTextures();
void WCW_Resync();
// After a context became current: the cache read back, default textures bound, programs off.
void wcwResyncTextureState();

void WCW_EnableBlend();
void WCW_DisableBlend();
void WCW_BlendFunc(GLenum destination, GLenum source);
void WCW_SetBlendBase(GLenum destination, GLenum source);
void WCW_PushBlendFunc(GLenum destination, GLenum source);
void WCW_DupBlendFunc();
void WCW_PopBlendFunc();
void WCW_LockBlendFunc(int lock);
int wcwBlendLocked();

void WCW_DepthMask(GLboolean flag);
void WCW_EnableStencil();
void WCW_DisableStencil();
void WCW_StencilFunc(GLenum function, GLint reference, GLuint mask);
void WCW_StencilOp(GLenum fail, GLenum depthFail, GLenum pass);
void WCW_Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void WCW_Color4ubForce(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
const GLubyte* wcwColor();  // the cached colour, RGBA
void WCW_SetLighting(int flag);
void WCW_LockLighting();
void WCW_UnlockLighting();
void WCW_SetNormalize(int flag);
void WCW_EnableColorMaterial();
void WCW_DisableColorMaterial();

void WCW_ActiveTexture(int unit);
void WCW_ClientActiveTexture(int unit);
void WCW_BindTexture(int unit, GLuint name, GLenum target);
void WCW_BindTextureIfUnit(int unit, GLenum target, GLuint name);
void WCW_BindDefaultTextures();
void WCW_EnableTexTarget(int unit, GLenum target);
void WCW_DisableTexTarget(int unit);
void WCW_DisableAllTexTargets();
void WCW_EnableArray(int slot);
void WCW_DisableArray(int slot);
void WCW_EnableArrayCached(int slot);
void WCW_DisableArrayCached(int slot);
void WCW_VertexPointer(const void* pointer, int components, int stride);
void WCW_NormalPointer(const void* pointer, int stride);
void WCW_TexCoordPointer(const void* pointer, int unit, int stride);
void WCW_BindBuffer(GLuint name, GLenum target);
void WCW_BufferData(GLsizeiptr size, GLenum target, const void* data, const char* module);
// Render command 19's work: *name deleted (nothing when 0).
void WCW_DeleteBuffer(GLenum target, GLuint* name, const char* module);
void WCW_TexLodBias(int unit, float bias);
void WCW_TexEnvColor(int unit, const float color[4]);
const float* wcwTexEnvColor(int unit);  // the cached constant colour of units 0..7
// GL changed the unit's constant colour behind the cache: the next WCW_TexEnvColor sends.
void WCW_ForgetTexEnvColor(int unit);

void WCW_Lightfv(GLenum parameter, const float values[4]);
void WCW_SetSunLight(const float direction[4], const float* view34);
void WCW_ResetSunLight();
void WCW_Materialfv(GLenum parameter, const float values[4]);

// Matrices are 16 floats, column-major; a 3x4 is three rotation rows, then the translation.
void WCW_LoadModelView(const float m[16]);
void WCW_LoadModelViewIdentity();
void WCW_ReadModelView();
// An engine matrix (Mat4: rows are the images of the x, y and z axes, then the position, points
// transformed as p x M) as GL's modelview.
void WCW_LoadModelView34(const float m[12]);
void wcwMat4ToGl(const float m[12], float out[16]);
// A 3x4 matrix whose 3x3 is row-major for column vectors (M p), then the translation, widened
// to GL's column-major 4x4; the texture animation builds its matrices so.
void wcwMatrix34To44(const float m[12], float out[16]);
void WCW_LoadProjection(const float m[16]);
void WCW_LoadProjectionIdentity();
void WCW_ReadProjection();
void WCW_LoadTextureMatrix(const float m[16], int unit);
void WCW_LoadTextureMatrixIdentity(int unit);
void WCW_ScaleTextureMatrix(float x, float y, float z, int unit);
void WCW_TranslateTextureMatrix(float x, float y, float z, int unit);
void WCW_LoadColorMatrix(const float m[16]);
void WCW_LoadColorMatrixIdentity();
const float* wcwModelView();
const float* wcwProjection();
const float* wcwTextureMatrix(int unit);

// Up to seven world-space planes (a, b, c, d); see the oblique projection in wcw.cpp.
void WCW_SetClipPlanes(int count, const float (*planes)[4]);
int wcwClipPlaneCount();
const double* wcwClipPlane(int index);  // view space
const float* wcwObliqueProjection();

void WCW_EnableVertexProgram();
void WCW_DisableVertexProgram();
void WCW_BindVertexProgram(GLuint program);
void WCW_EnableFragmentProgram();
void WCW_DisableFragmentProgram();
void WCW_BindFragmentProgram(GLuint program);

// Fog on the current record.
void WCW_InitFog(WcwFog* fog);
void WCW_ApplyFog(WcwFog* fog);
WcwFog* wcwCurrentFog();
void WCW_EnableFog(int request);
void WCW_Fogf(GLenum parameter, float value);
void WCW_FogColor(const float color[3]);
void WCW_PushFog();
void WCW_PopFog();
void WCW_SetFogForcedOff(int flag);
// Pushes beyond the fog stack's four levels and pops at depth 0 since the cache was reset.
int wcwFogOverflows();
int wcwFogUnderflows();

// Named shader parameters: one row of the table per name.
struct ShaderParam {
    int kind;  // 1 vertex, 0 fragment
    const char* name;
    int rows, columns, arrayLength;
    int offset;  // in its bank's storage (filled by wcwInitParamStores)
    int bank;    // 0 local, 1 env, 2 tracked matrix, 3 tracked fog, 4 tracked light, 5 tracked
                 // clip plane, 6 sampler
    int source;
    int index;
};
inline constexpr int kShaderParamCount = 123;
extern ShaderParam ShaderParamTable[kShaderParamCount];
const ShaderParam* wcwFindParam(const char* name);
// Offsets, stores and the matrix caches pointed at their rows (render command 75).
void wcwInitParamStores();
// The storage of a row (floats).
float* wcwParamStorage(const ShaderParam* row);
void WCW_SetProgramParam(const float* values, int count, const ShaderParam* row);
void WCW_SetEnvParam(int slot, const float values[4]);
void WCW_UploadLocalParams(GLenum target, const float* values, int first, int count);
void WCW_UploadEnvParams(GLenum target, const float* values, int first, int count);
void WCW_UploadEnvMatrix3(int row, const float m[9]);

// A GL error (and a Cg error the Cg layer stored) reported as "GL! %s:%d (0x%x) %s".
void WCW_CheckErrors(const char* file, int line);
GLenum WCW_GetError();
const char* wcwErrorName(GLenum code);
// The Cg layer stores its error code here, with the text of its own.
void wcwSetCgError(int code, const char* text);
#define WCW_CHECK_ERRORS() WCW_CheckErrors(__FILE__, __LINE__)

// Whether the texture-environment colour changed for the shader code since it last looked.
bool wcwTakeTexEnvChanged();
