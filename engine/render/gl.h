#pragma once
// The OpenGL functions the renderer and the window call, and only those, looked up once a window's
// context is made (a general loader resolves thousands and keeps them all resident). A call to a
// function not in the list does not compile; one the driver lacks keeps the window from opening.
#include <GL/glcorearb.h>

#include <string>

#define HP_GL_FUNCTIONS(X)                                    \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                  \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                    \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                        \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                      \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)              \
  X(PFNGLBLENDFUNCPROC, glBlendFunc)                          \
  X(PFNGLBUFFERDATAPROC, glBufferData)                        \
  X(PFNGLCLEARPROC, glClear)                                  \
  X(PFNGLCLEARCOLORPROC, glClearColor)                        \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                  \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                  \
  X(PFNGLCREATESHADERPROC, glCreateShader)                    \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                  \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                  \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                    \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)        \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc)                          \
  X(PFNGLDEPTHMASKPROC, glDepthMask)                          \
  X(PFNGLDISABLEPROC, glDisable)                              \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                        \
  X(PFNGLDRAWELEMENTSPROC, glDrawElements)                    \
  X(PFNGLENABLEPROC, glEnable)                                \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
  X(PFNGLFINISHPROC, glFinish)                                \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                        \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                      \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)              \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)          \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                    \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)            \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                      \
  X(PFNGLGETSTRINGPROC, glGetString)                          \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)        \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                      \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                      \
  X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                  \
  X(PFNGLREADBUFFERPROC, glReadBuffer)                        \
  X(PFNGLREADPIXELSPROC, glReadPixels)                        \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                    \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                        \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                  \
  X(PFNGLTEXPARAMETERIVPROC, glTexParameteriv)                \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                          \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                          \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                          \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                          \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                          \
  X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)            \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)            \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                        \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)      \
  X(PFNGLVIEWPORTPROC, glViewport)

namespace hp::gl {

#define HP_GL_DECLARE(type, name) inline type name = nullptr;
HP_GL_FUNCTIONS(HP_GL_DECLARE)
#undef HP_GL_DECLARE

// Fills the table through `lookup` (SDL_GL_GetProcAddress with the context current). Returns the
// first function it did not find, or an empty name when it found them all.
std::string load(void* (*lookup)(const char*));

}  // namespace hp::gl

// The calls read as plain GL calls anywhere in the game's code.
namespace hp {
using namespace gl;
}
