#pragma once
// TKXUpdateScope: one BeginUpdate/EndUpdate pair around a block of changes, ended also when the
// block raises, for anything that gathers its notifications that way (the catalogue, the
// column sets).
//
// Thread rules: those of the object it wraps.

template <class TUpdatable>
class TKXUpdateScope
{
public:
    explicit TKXUpdateScope(TUpdatable& target) : FTarget(target) { FTarget.BeginUpdate(); }
    ~TKXUpdateScope() { FTarget.EndUpdate(); }
    TKXUpdateScope(const TKXUpdateScope&) = delete;
    TKXUpdateScope& operator=(const TKXUpdateScope&) = delete;

private:
    TUpdatable& FTarget;
};
