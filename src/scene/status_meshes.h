// The three status meshes drawn over objects: "Noise", "Scream" and "Disable" (counted; none until loaded).
#pragma once

class CMesh;

extern CMesh* StatusMeshes[3];
extern const char* const kStatusMeshNames[3];

// Lets go of the three, empties the mesh cache and gets them again by name ("Graph.Mesh.Cache.Clear").
void ReloadStatusMeshes();
// Lets go of the three.
void ReleaseStatusMeshes();
