#include "app/startup.h"

#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/registry.h"

bool startProgram()
{
    shopDb = new ShopDatabase;
    mainWindow = new MainWindow;
    if (!mainWindow->start()) {
        endProgram();
        return false;
    }
    Registry::createRunWindows();
    return true;
}

void endProgram()
{
    Registry::destroyRunWindows();
    delete loginWindow;
    loginWindow = nullptr;
    delete mainWindow;
    mainWindow = nullptr;
    delete shopDb;
    shopDb = nullptr;
}
