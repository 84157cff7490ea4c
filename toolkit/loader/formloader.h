#pragma once

#include <memory>

class QWidget;
class TForm;

// While set, creating a form of a class derived from TForm requires that
// class's window description.
extern bool RequireDerivedFormResource;

// Reads form's window description (TForm::ResourceName) into it, raising
// EReadError where it cannot (formreader.h). A TForm itself, or a form
// without a description while RequireDerivedFormResource is not set, stays
// as it is; without one while it is set, EResNotFound names the class.
void ReadFormDescription(TForm* form);

// Creates a form of class F, owned by owner, and builds it from its window
// description.
template <class F>
F* LoadForm(QWidget* owner = nullptr)
{
    auto form = std::make_unique<F>(owner);
    ReadFormDescription(form.get());
    return form.release();
}
