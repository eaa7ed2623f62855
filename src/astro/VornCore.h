#pragma once

#include "AstroCoord.h"
#include "foundation/TaggedRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// The pointing-correction table: measured pairs of a target (apparent hour angle and
// declination) and the position where the mount had to point to hit it. A correction applies
// to the 3×3 block of 5-degree cells around its target's cell. Nothing in this program adds
// entries, so the table stays empty and its corrections are the identity.

constexpr double kVornCellStep = 0.08726646259971647; // 5 degrees

struct VornEntry {
    VornEntry(std::u16string name, double tha, double tdec, double cha, double cdec);

    // Whether (ha, dec) lies in the target cell, widened by one cell on every side when widen.
    bool ContainsTarget(double ha, double dec, bool widen) const;
    // The same test against the target cell moved by the entry's offset.
    bool ContainsCorrected(double ha, double dec, bool widen) const;

    std::u16string name;
    double tha;
    double tdec;
    double cha;
    double cdec;
    int32_t cellHa;
    int32_t cellDec;
};

class VornTable {
public:
    // Replaces the first entry whose target cell holds the new target, else appends.
    void AddOrReplace(const std::u16string& name, double tha, double tdec, double cha, double cdec);
    // Target position → corrected position, by the first entry whose widened cell holds it.
    U_ASTRO_COORD Apply(U_ASTRO_COORD position) const;
    // Corrected position → target position.
    U_ASTRO_COORD Unapply(U_ASTRO_COORD position) const;

    // An entry from its tagged record; missing or mistyped items read as empty and 0.0, and
    // the cells come from the loaded target.
    static VornEntry LoadEntry(const TaggedItemList& record);
    // The tagged record of an entry: 'name', 'tha ', 'tdec', 'cha ', 'cdec' in that order.
    static TaggedItemList SaveEntry(const VornEntry& entry);

    const std::vector<VornEntry>& Entries() const { return entries_; }

private:
    std::vector<VornEntry> entries_;
};

// The process-wide table, created empty on first use (from any thread) and never freed.
VornTable* GetVornTable();
