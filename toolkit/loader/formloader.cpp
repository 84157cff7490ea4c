/*
 * Decides, from the form's exact class and whether its resource exists, between leaving the form
 * alone, raising EResNotFound and handing it to a TFormReader for the actual reading.
 */
#include "formloader.h"

#include "errors.h"
#include "formreader.h"
#include "tform.h"

#include <QResource>

#include <string>

bool RequireDerivedFormResource = false;

void ReadFormDescription(TForm* form)
{
    if (form->metaObject() == &TForm::staticMetaObject)
        return;
    if (!QResource(form->ResourceName()).isValid()) {
        if (RequireDerivedFormResource)
            throw EResNotFound("Form resource " + std::string(form->metaObject()->className()) + " not found: a form derived from TForm needs its window description");
        return;
    }
    TFormReader(form).Read(form->ResourceName());
}
