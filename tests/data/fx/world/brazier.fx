# A brazier that glows at night and crackles on a cycle.
FxInfo
	Condition
		On timeofday
		DayStart 20
		DayEnd 6
		Event
			EName Glow
			Geom Parent
			LifeSpan 10
		End
	End
	Condition
		On cycle
		Time 30
		Event
			EName Crackle
			Part :crackle.part
			LifeSpan 12
		End
	End
	Condition
		On none
		Event
			EName Never
			Geom Parent
		End
	End
End
