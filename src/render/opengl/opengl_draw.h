// The OpenGL back end's texture and primitive routines: uploads and binds of texture images, triangles in
// batches, screen quads, mesh faces and the deferred translucent triangles, pixel read-back and the
// video-frame texture update.
#pragma once
#include <cstdint>

struct RendererInterface;

// Puts the routines into the table; below version 1.1 (65537) uploads go to the unnamed default texture.
void InstallOpenGLDrawSlots(RendererInterface& table, int32_t version);

// Sends the triangles still waiting to the driver; everything else that talks to the driver calls this first.
void FlushOpenGLTriangles();
// To be called when the driver was told to draw all it was sent (a finish): the batch tells it itself after every
// few hundred triangles, so that it draws while the frame goes on.
void OpenGLWorkHandedOver();
// Drops them, for when the context goes away.
void DiscardOpenGLTriangles();
// Queues whole triangles with the batch: nine floats a vertex (x, y, mapped depth, red, green, blue, alpha, u, v).
void QueueOpenGLTriangles(const float* vertices, int32_t triangleCount);

// Texturing, blending and the bound texture's filters, set only when they change, so that the waiting triangles
// stay in the batch across calls that ask for what is set already. Anything that changes those states in
// another way forgets what was set.
enum class OpenGLBlend { Off, Additive, Alpha };
void SetOpenGLTexturing(bool on);
void SetOpenGLBlend(OpenGLBlend blend);
void SetOpenGLTextureFilters(int32_t minify, int32_t magnify);
void ForgetOpenGLDrawState();
// The depth mask, the depth function (GL_LEQUAL, else GL_ALWAYS), fog off, the fog colour and dithering, the same
// way: a call that asks for what is set already leaves the waiting triangles in the batch.
void SetOpenGLDepthWrite(bool on);
void SetOpenGLDepthTest(bool on);
void SetOpenGLFogOff();
void SetOpenGLFogColour(const float (&rgba)[4]);
void SetOpenGLDither(bool on);
// The bound texture's wrap mode (GL_REPEAT, else GL_CLAMP), set when the next triangle is queued or another
// texture bound, and then only when it differs from the texture's own: a clamp asked for and taken back between two
// draws costs nothing.
void SetOpenGLTextureWrap(bool repeat);
