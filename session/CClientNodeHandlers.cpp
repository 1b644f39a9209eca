#include "session/CClientNode.h"

// The handlers of the pushed commands take effect as the features they serve arrive; until then a dispatched
// command has no effect and no answer.

void CClientNode::OnBlockUpdate(const Incoming&) {}

void CClientNode::OnChannelInvite(const Incoming&) {}

void CClientNode::OnConversationInvite(const Incoming&) {}

void CClientNode::OnConversationUpdate(const Incoming&) {}

void CClientNode::OnMessage(const Incoming&) {}

void CClientNode::OnMessageSetup(const Incoming&) {}

void CClientNode::OnMessageCancel(const Incoming&) {}

void CClientNode::OnMessageKeepAlive(const Incoming&) {}

void CClientNode::OnMessagePause(const Incoming&) {}

void CClientNode::OnEndMessage(const Incoming&) {}

void CClientNode::OnTextMessage(const Incoming&, bool) {}

void CClientNode::OnAlert(const Incoming&, bool) {}

void CClientNode::OnImage(const Incoming&) {}

void CClientNode::OnSendLocation(const Incoming&) {}

void CClientNode::OnReceipt(const Incoming&) {}

void CClientNode::OnEmergency(const Incoming&, bool) {}
