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

class HOST_API StdMat : public Mtl {
public:
    // (2, 0), as the descriptor says.
    Class_ID ClassID() override { return DMTL_CLASS_ID; }

    // Shade back faces too (MTLREQ_2SIDE); not animatable.
    virtual void SetTwoSided(BOOL on) = 0;
    // Whether back faces are shaded.
    virtual BOOL GetTwoSided() = 0;
    // Glossiness at t, 0 to 1 (Blinn exponents 1 to 1024).
    virtual void SetGlossiness(float v, TimeValue t) = 0;
    // Glossiness at t, read from the block.
    virtual float GetGlossiness(TimeValue t) = 0;
    // Specular level at t, 0 (no highlight) to 1.
    virtual void SetShinStr(float v, TimeValue t) = 0;
    // 1 is opaque; the sample's transparency is 1 - opacity per channel.
    virtual void SetOpacity(float v, TimeValue t) = 0;
    // Opacity at t, read from the block.
    virtual float GetOpacity(TimeValue t) = 0;
    // Index of refraction at t, for rays the renderer refracts.
    virtual void SetIOR(float v, TimeValue t) = 0;
    // Index of refraction at t.
    virtual float GetIOR(TimeValue t) = 0;
    // Blend from the diffuse colour towards the map at t (1 is the map alone); ID_DI only.
    virtual void SetTexmapAmt(int slot, float amount, TimeValue t) = 0;
    // The amount at t; 0 for a slot other than ID_DI.
    virtual float GetTexmapAmt(int slot, TimeValue t) = 0;
    // Whether the map in slot shades; assigning a map switches it on, clearing it off.
    virtual void EnableMap(int slot, BOOL on) = 0;
    // Whether slot's map is on; FALSE for a slot other than ID_DI.
    virtual BOOL MapEnabled(int slot) = 0;
};

// A new standard material with the host's defaults: grey diffuse, white specular at
// level 0, opaque, IOR 1.5, one-sided, no map. Null when the host heap is exhausted.
HOST_API StdMat* NewDefaultStdMat();
// The descriptor of the standard material (superclass material, class ID (2, 0)).
HOST_API ClassDesc* GetStdMtlDesc();
