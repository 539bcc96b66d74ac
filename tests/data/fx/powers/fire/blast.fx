# A fire blast: sparks at the hand, a burst on the target, a lingering glow.
FxInfo
	LifeSpan 60
	Flags InheritAlpha, IsWeapon
	AnimScale 0
	Condition
		On Time
		Time 0
		Event
			EName Sparks
			Type Local
			Inherit All
			Update None
			At HANDR
			Part :Sparks.part
			Part2 ../shared/smoke.part Position
			Power 12 3
		End
		Event
			EName Burst
			Type Start
			At CHEST
			Magnet Target
			Geom Parent
			CThresh 0.5
			CEvent :Hit.fx
		End
	End
	Condition
		On Death
		Event
			EName Fade
			Type Destroy
		End
	End
	Condition
		TriggerBits JUMP
		TriggerBits FLY
		Event
			EName Hop
			Type Create
			At Origin
			Part :Hop.part
			While JUMP
		End
	End
End
