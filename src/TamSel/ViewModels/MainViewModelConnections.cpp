#include "MainViewModel.h"

QCoro::Task<> MainViewModel::ConnectToServerAsync()
{
    // Links to every print host of GlobalData::UserInfo arrive with the DMTP client.
    co_return;
}
