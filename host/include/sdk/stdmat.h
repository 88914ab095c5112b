// The host's standard material: ambient, diffuse (with an optional map and amount),
// specular with glossiness and level, opacity, index of refraction, and two-sided as a
// requirement bit. Blinn specular over Lambert diffuse from the context's lights; with
// no lights a white headlight along -V lights the sample, so a material shades visibly
// in tests and the material editor without a scene.
//
// Colours are 0 to 1 per channel; glossiness, specular level, opacity and the map amount
// are fractions. Stored as a parameter block (reference 0) and the diffuse map
// (reference 1); saved through the host's base data and references.
//
// Threads: setters, Update and Reset on the user-interface thread; Shade and the colour
// queries on many render threads at once, reading only the cache the last Update filled.
#pragma once
#include "imtl.h"
#include "plugapi.h"

constexpr Class_ID DMTL_CLASS_ID(0x00000002, 0x00000000);

// Map slots of the standard material.
constexpr int ID_DI = 0;  // diffuse

class StdMat : public Mtl {
public:
    Class_ID ClassID() override { return DMTL_CLASS_ID; }

    virtual void SetTwoSided(BOOL on) = 0;
    virtual BOOL GetTwoSided() = 0;
    virtual void SetGlossiness(float v, TimeValue t) = 0;
    virtual float GetGlossiness(TimeValue t) = 0;
    virtual void SetShinStr(float v, TimeValue t) = 0;
    // 1 is opaque; the sample's transparency is 1 - opacity per channel.
    virtual void SetOpacity(float v, TimeValue t) = 0;
    virtual float GetOpacity(TimeValue t) = 0;
    virtual void SetIOR(float v, TimeValue t) = 0;
    virtual float GetIOR(TimeValue t) = 0;
    // Blend from the diffuse colour towards the map (1 is the map alone).
    virtual void SetTexmapAmt(int slot, float amount, TimeValue t) = 0;
    virtual float GetTexmapAmt(int slot, TimeValue t) = 0;
    virtual void EnableMap(int slot, BOOL on) = 0;
    virtual BOOL MapEnabled(int slot) = 0;
};

// A new standard material with the host's defaults: grey diffuse, white specular at
// level 0, opaque, IOR 1.5, one-sided, no map. Null when the host heap is exhausted.
HOST_API StdMat* NewDefaultStdMat();
// The descriptor of the standard material (superclass material, class ID (2, 0)).
HOST_API ClassDesc* GetStdMtlDesc();
