// The one table through which the render thread calls OpenGL. It is filled by name once a
// context is current (after GLEW has read the driver's extensions); tests put their own
// functions in it to record, count or answer calls without a context.
#pragma once

#include <GL/glew.h>

// Every entry point: X(return type, name without "gl", parameter list).
#define VTR_GL_ENTRY_POINTS(X)                                                                   \
    X(void, Clear, (GLbitfield))                                                                 \
    X(void, ClearColor, (GLclampf, GLclampf, GLclampf, GLclampf))                                \
    X(void, ClearDepth, (GLclampd))                                                              \
    X(void, ClearStencil, (GLint))                                                               \
    X(void, Enable, (GLenum))                                                                    \
    X(void, Disable, (GLenum))                                                                   \
    X(GLboolean, IsEnabled, (GLenum))                                                            \
    X(GLenum, GetError, ())                                                                      \
    X(void, Finish, ())                                                                          \
    X(const GLubyte*, GetString, (GLenum))                                                       \
    X(void, GetIntegerv, (GLenum, GLint*))                                                       \
    X(void, GetFloatv, (GLenum, GLfloat*))                                                       \
    X(void, BlendFunc, (GLenum, GLenum))                                                         \
    X(void, DepthMask, (GLboolean))                                                              \
    X(void, DepthFunc, (GLenum))                                                                 \
    X(void, StencilFunc, (GLenum, GLint, GLuint))                                                \
    X(void, StencilOp, (GLenum, GLenum, GLenum))                                                 \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                             \
    X(void, Color4ub, (GLubyte, GLubyte, GLubyte, GLubyte))                                      \
    X(void, CullFace, (GLenum))                                                                  \
    X(void, FrontFace, (GLenum))                                                                 \
    X(void, ShadeModel, (GLenum))                                                                \
    X(void, AlphaFunc, (GLenum, GLclampf))                                                       \
    X(void, Hint, (GLenum, GLenum))                                                              \
    X(void, PixelStorei, (GLenum, GLint))                                                        \
    X(void, LineWidth, (GLfloat))                                                                \
    X(void, MatrixMode, (GLenum))                                                                \
    X(void, LoadMatrixf, (const GLfloat*))                                                       \
    X(void, LoadIdentity, ())                                                                    \
    X(void, PushMatrix, ())                                                                      \
    X(void, PopMatrix, ())                                                                       \
    X(void, Frustum, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))               \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                          \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                           \
    X(void, Fogf, (GLenum, GLfloat))                                                             \
    X(void, Fogi, (GLenum, GLint))                                                               \
    X(void, Fogfv, (GLenum, const GLfloat*))                                                     \
    X(void, Lightfv, (GLenum, GLenum, const GLfloat*))                                           \
    X(void, Materialfv, (GLenum, GLenum, const GLfloat*))                                        \
    X(void, Materiali, (GLenum, GLenum, GLint))                                                  \
    X(void, TexEnvf, (GLenum, GLenum, GLfloat))                                                  \
    X(void, TexEnvfv, (GLenum, GLenum, const GLfloat*))                                          \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                              \
    X(void, BindTexture, (GLenum, GLuint))                                                       \
    X(void, GenTextures, (GLsizei, GLuint*))                                                     \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                            \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,          \
                         const void*))                                                           \
    X(void, TexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,       \
                            const void*))                                                        \
    X(void, GetTexImage, (GLenum, GLint, GLenum, GLenum, void*))                                 \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                 \
    X(void, ClipPlane, (GLenum, const GLdouble*))                                                \
    X(void, Begin, (GLenum))                                                                     \
    X(void, End, ())                                                                             \
    X(void, Vertex2f, (GLfloat, GLfloat))                                                        \
    X(void, Vertex3f, (GLfloat, GLfloat, GLfloat))                                               \
    X(void, TexCoord2f, (GLfloat, GLfloat))                                                      \
    X(void, EnableClientState, (GLenum))                                                         \
    X(void, DisableClientState, (GLenum))                                                        \
    X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                \
    X(void, NormalPointer, (GLenum, GLsizei, const void*))                                       \
    X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                 \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                \
    X(void, PolygonMode, (GLenum, GLenum))                                                       \
    X(void, PolygonOffset, (GLfloat, GLfloat))                                                   \
    X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                              \
    X(void, ActiveTextureARB, (GLenum))                                                          \
    X(void, ClientActiveTextureARB, (GLenum))                                                    \
    X(void, GenBuffersARB, (GLsizei, GLuint*))                                                   \
    X(void, BindBufferARB, (GLenum, GLuint))                                                     \
    X(void, BufferDataARB, (GLenum, GLsizeiptrARB, const void*, GLenum))                         \
    X(void, DeleteBuffersARB, (GLsizei, const GLuint*))                                          \
    X(void, GetBufferParameterivARB, (GLenum, GLenum, GLint*))                                   \
    X(void, GenQueriesARB, (GLsizei, GLuint*))                                                   \
    X(void, BeginQueryARB, (GLenum, GLuint))                                                     \
    X(void, EndQueryARB, (GLenum))                                                               \
    X(void, GetQueryObjectuivARB, (GLuint, GLenum, GLuint*))                                     \
    X(void, DeleteQueriesARB, (GLsizei, const GLuint*))                                          \
    X(void, GenFencesNV, (GLsizei, GLuint*))                                                     \
    X(void, SetFenceNV, (GLuint, GLenum))                                                        \
    X(void, FinishFenceNV, (GLuint))                                                             \
    X(GLboolean, TestFenceNV, (GLuint))                                                          \
    X(void, FrameTerminatorGREMEDY, ())                                                          \
    X(void, GenProgramsARB, (GLsizei, GLuint*))                                                  \
    X(void, DeleteProgramsARB, (GLsizei, const GLuint*))                                         \
    X(void, ProgramStringARB, (GLenum, GLenum, GLsizei, const void*))                            \
    X(void, PushAttrib, (GLbitfield))                                                            \
    X(void, PopAttrib, ())                                                                       \
    X(void, GetProgramivARB, (GLenum, GLenum, GLint*))                                           \
    X(void, BindProgramARB, (GLenum, GLuint))                                                    \
    X(void, BindProgramNV, (GLenum, GLuint))                                                     \
    X(void, ProgramEnvParameter4fvARB, (GLenum, GLuint, const GLfloat*))                         \
    X(void, ProgramLocalParameter4fvARB, (GLenum, GLuint, const GLfloat*))                       \
    X(void, ProgramEnvParameters4fvEXT, (GLenum, GLuint, GLsizei, const GLfloat*))               \
    X(void, ProgramLocalParameters4fvEXT, (GLenum, GLuint, GLsizei, const GLfloat*))             \
    X(void, EnableVertexAttribArrayARB, (GLuint))                                                \
    X(void, DisableVertexAttribArrayARB, (GLuint))                                               \
    X(void, VertexAttribPointerARB, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))    \
    X(void, CombinerParameterfvNV, (GLenum, const GLfloat*))                                     \
    X(void, CombinerParameteriNV, (GLenum, GLint))                                               \
    X(void, CombinerInputNV, (GLenum, GLenum, GLenum, GLenum, GLenum, GLenum))                   \
    X(void, CombinerOutputNV, (GLenum, GLenum, GLenum, GLenum, GLenum, GLenum, GLenum,           \
                               GLboolean, GLboolean, GLboolean))                                 \
    X(void, FinalCombinerInputNV, (GLenum, GLenum, GLenum, GLenum))                              \
    X(void, CombinerStageParameterfvNV, (GLenum, GLenum, const GLfloat*))                        \
    X(void, StencilMask, (GLuint))                                                               \
    X(void, PolygonStipple, (const GLubyte*))                                                    \
    X(void, TexParameterfv, (GLenum, GLenum, const GLfloat*))                                    \
    X(GLuint, GenLists, (GLsizei))                                                               \
    X(void, NewList, (GLuint, GLenum))                                                           \
    X(void, EndList, ())                                                                         \
    X(void, CallList, (GLuint))                                                                  \
    X(void, DeleteLists, (GLuint, GLsizei))                                                      \
    X(void, SetFragmentShaderConstantATI, (GLuint, const GLfloat*))                             \
    X(void, TexParameterf, (GLenum, GLenum, GLfloat))                                            \
    X(void, GetTexLevelParameteriv, (GLenum, GLint, GLenum, GLint*))                             \
    X(void, CompressedTexImage2DARB, (GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei,   \
                                      const void*))                                              \
    X(void, CompressedTexSubImage2DARB, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum,  \
                                         GLsizei, const void*))                                  \
    X(void, CopyTexSubImage2D, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei))    \
    X(void, BlendEquation, (GLenum))                                                             \
    X(void, TexGeni, (GLenum, GLenum, GLint))                                                    \
    X(void, LightModelfv, (GLenum, const GLfloat*))                                              \
    /* Render targets: frame-buffer objects, blits, draw buffers */                            \
    X(void, GenFramebuffersEXT, (GLsizei, GLuint*))                                              \
    X(void, DeleteFramebuffersEXT, (GLsizei, const GLuint*))                                     \
    X(void, BindFramebufferEXT, (GLenum, GLuint))                                                \
    X(GLenum, CheckFramebufferStatusEXT, (GLenum))                                               \
    X(void, FramebufferTexture2DEXT, (GLenum, GLenum, GLenum, GLuint, GLint))                    \
    X(void, FramebufferRenderbufferEXT, (GLenum, GLenum, GLenum, GLuint))                        \
    X(void, GenRenderbuffersEXT, (GLsizei, GLuint*))                                             \
    X(void, DeleteRenderbuffersEXT, (GLsizei, const GLuint*))                                    \
    X(void, BindRenderbufferEXT, (GLenum, GLuint))                                               \
    X(void, RenderbufferStorageEXT, (GLenum, GLenum, GLsizei, GLsizei))                          \
    X(void, RenderbufferStorageMultisampleEXT, (GLenum, GLsizei, GLenum, GLsizei, GLsizei))      \
    X(void, BlitFramebufferEXT, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,         \
                                 GLbitfield, GLenum))                                            \
    X(void, GenerateMipmapEXT, (GLenum))                                                         \
    X(void, DrawBuffer, (GLenum))                                                                \
    X(void, ReadBuffer, (GLenum))                                                                \
    X(void, DrawBuffersARB, (GLsizei, const GLenum*))                                            \
    X(void, CopyTexImage2D, (GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint))      \
    X(void, Ortho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                 \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                \
    /* GL_ATI_fragment_shader */                                                                 \
    X(GLuint, GenFragmentShadersATI, (GLuint))                                                   \
    X(void, BindFragmentShaderATI, (GLuint))                                                     \
    X(void, DeleteFragmentShaderATI, (GLuint))                                                   \
    X(void, BeginFragmentShaderATI, ())                                                          \
    X(void, EndFragmentShaderATI, ())                                                            \
    X(void, PassTexCoordATI, (GLuint, GLuint, GLenum))                                           \
    X(void, SampleMapATI, (GLuint, GLuint, GLenum))                                              \
    X(void, ColorFragmentOp1ATI, (GLenum, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint))       \
    X(void, ColorFragmentOp2ATI, (GLenum, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, \
                                  GLuint, GLuint))                                               \
    X(void, ColorFragmentOp3ATI, (GLenum, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, \
                                  GLuint, GLuint, GLuint, GLuint, GLuint))                       \
    X(void, AlphaFragmentOp1ATI, (GLenum, GLuint, GLuint, GLuint, GLuint, GLuint))               \
    X(void, AlphaFragmentOp2ATI, (GLenum, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, \
                                  GLuint))                                                       \
    X(void, AlphaFragmentOp3ATI, (GLenum, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, GLuint, \
                                  GLuint, GLuint, GLuint, GLuint))                                \
    /* Full-screen passes: quads with two coordinate sets, 1-D lookup tables */                  \
    X(void, MultiTexCoord2fARB, (GLenum, GLfloat, GLfloat))                                      \
    X(void, TexImage1D, (GLenum, GLint, GLint, GLsizei, GLint, GLenum, GLenum, const void*))

// The entry points by number (kPlatGl_Clear ...), in table order.
enum PlatGlEntry {
// Only the entry's name is used here; the return type and parameter list are accepted because the
// list hands three arguments to whatever macro it is given. The ## joins the pieces into one
// identifier, so Clear gives kPlatGl_Clear. Each expansion ends in a comma, which is why the count
// can follow the last entry with nothing in between. An entry listed twice would define the same
// enumerator twice and fail to compile, so the enum also keeps the names in the list unique.
#define VTR_GL_ENUM(ret, name, params) kPlatGl_##name,
    // Numbering starts at 0 and has no gaps: Clear is 0, ClearColor 1, ClearDepth 2, and
    // kPlatGlEntryCount comes out as the number of entries, fit for sizing an array indexed by
    // these numbers. An entry inserted in the middle shifts every number after it, while one
    // appended at the end shifts only the count. Remarks inside the list must stay block comments:
    // the backslashes join its lines before comments are removed, so a // remark would swallow all
    // the entries after it.
    VTR_GL_ENTRY_POINTS(VTR_GL_ENUM)
#undef VTR_GL_ENUM
    kPlatGlEntryCount
};

// One line in the list yields an enumerator, a member here and a load by name in platGlLoadApi, so
// the three cannot drift apart. That loader assigns a fresh PlatGlApi{} over the live table before
// filling it, which drops functions a test had put in, but references obtained from platGl stay
// valid because the object is reused. When glewInit fails it returns earlier and the table keeps
// what it held. Nothing locks the members, so the table has to be filled before another thread
// calls through it.
struct PlatGlApi {
// Turns the ClearDepth entry into "void (GLAPIENTRY* ClearDepth)(GLclampd) = nullptr;". The
// parameter list travels in its own parentheses, so its commas do not split it into several macro
// arguments. GLAPIENTRY gives the pointer the calling convention OpenGL declares for its
// functions. The names omit "gl" because GLEW defines macros such as glBindBufferARB, which would
// be replaced before they became member names or strings. The null initialiser is what lets
// PlatGlApi{} clear the whole table.
#define VTR_GL_MEMBER(ret, name, params) ret(GLAPIENTRY* name) params = nullptr;
    // The compiler checks callers against the types in the list, but nothing checks the list
    // against the driver: the loader casts whatever address it gets to the member's type, so a
    // wrong parameter here shows up only when the call is made. The lookup string is "gl" plus the
    // entry's exact name, so BindBufferARB asks for "glBindBufferARB", suffix included. The
    // loader's 96-byte buffer holds "gl", 93 more characters and the terminator; a longer name
    // would be cut and looked up as something else.
    VTR_GL_ENTRY_POINTS(VTR_GL_MEMBER)
#undef VTR_GL_MEMBER
    // Whether the driver offers an extension ("GL_ARB_multitexture", "GLX_EXT_swap_control").
    bool (*extensionSupported)(const char* name) = nullptr;
    // Whether a GL context is current on the calling thread.
    bool (*contextCurrent)() = nullptr;
};

// The live table. Every member stays null until platGlLoadApi or a test fills it.
PlatGlApi& platGl();
// On the thread whose context is current: starts GLEW and fills every member by name. Some
// drivers answer every name, so callers ask extensionSupported before they call an extension's
// entry point. False when GLEW cannot start on this context.
bool platGlLoadApi();
