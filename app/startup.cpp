#include "app/startup.h"

#include "app/dm1frm.h"
#include "app/login.h"
#include "app/mainfrm.h"
#include "app/registry.h"

bool startProgram()
{
    DM1 = new TDM1;
    MAIN = new TMAIN;
    if (!MAIN->FormCreate()) {
        endProgram();
        return false;
    }
    Registry::createRunWindows();
    return true;
}

void endProgram()
{
    Registry::destroyRunWindows();
    delete loginform;
    loginform = nullptr;
    delete MAIN;
    MAIN = nullptr;
    delete DM1;
    DM1 = nullptr;
}
